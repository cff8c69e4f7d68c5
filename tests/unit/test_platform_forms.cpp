/*
 * Checks platform::Form and FormSlot. A slot loads its form on the first Get, runs Form_Load once,
 * keeps the form hidden and registers its handle. Unload runs Form_Unload, drops the handle and
 * lets the next Get load afresh. The file-wide events list records load and unload order. The
 * slots are globals shared across tests, so TearDown unloads all forms and delivers deferred
 * deletes to give the next test empty slots.
 */
#include "platform/form.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

QStringList events;

class SampleForm : public platform::Form {
public:
    int loads = 0;

protected:
    void Form_Load() override {
        ++loads;
        events.append(QStringLiteral("load"));
    }
    void Form_Unload() override { events.append(QStringLiteral("unload")); }
};

// A second form type gets its own slot, so the last-form rule can be tested with two loaded forms.
class OtherForm : public SampleForm {};

platform::FormSlot<SampleForm> sampleSlot;
platform::FormSlot<OtherForm> otherSlot;

struct FormTest : ::testing::Test {
    int ends = 0;
    void SetUp() override {
        events.clear();
        // The handler counts how often the last loaded form goes away.
        platform::SetLastFormUnloadedHandler([this] { ++ends; });
    }
    void TearDown() override {
        platform::UnloadAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(FormTest, LoadsOnFirstReferenceOnceAndStaysHidden) {
    EXPECT_FALSE(sampleSlot.IsLoaded());
    SampleForm& form = sampleSlot.Get();
    EXPECT_EQ(&sampleSlot.Get(), &form);
    EXPECT_EQ(form.loads, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(platform::FormFromHandle(form.hWnd()), &form);
}

TEST_F(FormTest, HideKeepsTheFormLoadedAndUnloadRunsItsHandlerThenLoadsAfresh) {
    SampleForm& first = sampleSlot.Get();
    const platform::HWND firstHandle = first.hWnd();
    first.Show();
    first.Hide();
    EXPECT_TRUE(sampleSlot.IsLoaded());
    first.Unload();
    EXPECT_FALSE(sampleSlot.IsLoaded());
    EXPECT_EQ(platform::FormFromHandle(firstHandle), nullptr);
    SampleForm& second = sampleSlot.Get();
    EXPECT_NE(second.hWnd(), firstHandle); // a stale handle never reaches the new window
    EXPECT_EQ(events, (QStringList{"load", "unload", "load"}));
}

TEST_F(FormTest, TheProcessEndsOnlyWhenTheLastLoadedFormUnloads) {
    sampleSlot.Get().Show();
    otherSlot.Get();
    sampleSlot.Get().Hide(); // hidden forms keep the program alive
    sampleSlot.UnloadIfLoaded();
    EXPECT_EQ(ends, 0);
    otherSlot.UnloadIfLoaded();
    EXPECT_EQ(ends, 1);
    // Unloading what is not loaded neither loads it nor ends anything twice.
    otherSlot.UnloadIfLoaded();
    EXPECT_FALSE(otherSlot.IsLoaded());
    EXPECT_EQ(ends, 1);
}

TEST_F(FormTest, PositionsAreInTwips) {
    SampleForm& form = sampleSlot.Get();
    // Left and Top are set in twips, while resize takes pixels: 100 by 50 pixels read back as 1500
    // by 750 twips at 15 per pixel.
    form.setLeft(1500);
    form.setTop(-300);
    form.resize(100, 50);
    EXPECT_EQ(form.Left(), 1500);
    EXPECT_EQ(form.Top(), -300);
    EXPECT_EQ(form.Width(), 1500);
    EXPECT_EQ(form.Height(), 750);
}

} // namespace
