#include "platform/error.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

struct Logged {
    QtMsgType type;
    QString category;
    QString text;
};

std::vector<Logged>* capture = nullptr;

void Record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (capture)
        capture->push_back({type, QString::fromUtf8(context.category), text});
}

// Collects what the program logs while it lives, with the platform's debug messages on as a bug
// reporter would turn them on.
class StepLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        capture = &logged;
        previous = qInstallMessageHandler(&Record);
        QLoggingCategory::setFilterRules(QStringLiteral("vevedovodo.platform.debug=true"));
    }
    void TearDown() override {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        capture = nullptr;
    }
    std::vector<Logged> logged;
    QtMessageHandler previous = nullptr;
};

TEST_F(StepLogTest, ASkippedStepLeavesItsReasonAndTheNextStepStillRuns) {
    int ran = 0;
    platform::Step([] { throw platform::Error(QStringLiteral("无效的属性数组索引")); });
    platform::Step([] { throw std::runtime_error("disk on fire"); });
    platform::Dispatch([] { throw std::bad_alloc(); });
    platform::StopOnError([&] { ++ran; });
    EXPECT_EQ(ran, 1);

    ASSERT_EQ(logged.size(), 3u);
    for (const Logged& entry : logged)
        EXPECT_EQ(entry.category, QStringLiteral("vevedovodo.platform"));
    // A window-system call that fails is routine: debug level, with its description.
    EXPECT_EQ(logged[0].type, QtDebugMsg);
    EXPECT_TRUE(logged[0].text.contains(QStringLiteral("无效的属性数组索引")))
        << logged[0].text.toStdString();
    // Anything else is a fault: a warning that names its type.
    EXPECT_EQ(logged[1].type, QtWarningMsg);
    EXPECT_TRUE(logged[1].text.contains(QStringLiteral("std::runtime_error")))
        << logged[1].text.toStdString();
    EXPECT_TRUE(logged[1].text.contains(QStringLiteral("disk on fire")))
        << logged[1].text.toStdString();
    EXPECT_EQ(logged[2].type, QtWarningMsg);
    EXPECT_TRUE(logged[2].text.contains(QStringLiteral("std::bad_alloc")))
        << logged[2].text.toStdString();
}

TEST_F(StepLogTest, RoutineFailuresStayQuietUnlessAskedFor) {
    QLoggingCategory::setFilterRules(QString());
    platform::Step([] { throw platform::Error(QStringLiteral("参数错误")); });
    EXPECT_TRUE(logged.empty());
}

} // namespace
