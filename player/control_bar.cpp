#include "player/control_bar.h"

#include "platform/error.h"
#include "player/texts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace player {
namespace {

// The seek slider counts tenths of a second.
constexpr int SeekSteps = 10;

QToolButton* MakeButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A press on a slider's track puts the slider where it was pressed, as in every player, instead
// of moving it one page towards the press.
class JumpToPressStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

ControlBar::ControlBar(QWidget* parent) : QWidget(parent) {
    // The bar keeps the desktop's own colours whatever the window around it paints. Every role
    // is marked as the bar's own: a palette without marks takes the window's, and the black of
    // the full-screen window would leave dark icons and text on black.
    QPalette own = QApplication::palette(this);
    own.setResolveMask(~QPalette::ResolveMask(0));
    setPalette(own);
    setAutoFillBackground(true);
    playPause_ = MakeButton(this, QStyle::SP_MediaPlay, text::Play());
    stop_ = MakeButton(this, QStyle::SP_MediaStop, text::Stop());
    seek_ = new QSlider(Qt::Horizontal, this);
    seek_->setToolTip(text::Seek());
    seek_->setFocusPolicy(Qt::NoFocus);
    seek_->setVisible(false);
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("playerStatus"));
    statusLabel_->setMinimumWidth(20);
    statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mute_ = MakeButton(this, QStyle::SP_MediaVolume, text::Mute());
    mute_->setObjectName(QStringLiteral("playerMute"));
    mute_->setCheckable(true);
    volume_ = new QSlider(Qt::Horizontal, this);
    volume_->setObjectName(QStringLiteral("playerVolume"));
    volume_->setRange(0, 100);
    volume_->setFixedWidth(60);
    volume_->setToolTip(text::Volume());
    volume_->setAccessibleName(text::Volume());
    volume_->setFocusPolicy(Qt::NoFocus);
    fullScreen_ = MakeButton(this, QStyle::SP_TitleBarMaxButton, text::FullScreen());
    // Made after the sliders, so that it goes after them too.
    auto* sliderStyle = new JumpToPressStyle;
    sliderStyle->setParent(this);
    seek_->setStyle(sliderStyle);
    volume_->setStyle(sliderStyle);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    layout->addWidget(playPause_);
    layout->addWidget(stop_);
    layout->addWidget(seek_, 2);
    layout->addWidget(statusLabel_, 3);
    layout->addWidget(mute_);
    layout->addWidget(volume_);
    layout->addWidget(fullScreen_);

    connect(playPause_, &QToolButton::clicked, this, [this] {
        platform::Dispatch([&] {
            if (playing_)
                emit pauseClicked();
            else
                emit playClicked();
        });
    });
    connect(stop_, &QToolButton::clicked, this,
            [this] { platform::Dispatch([&] { emit stopClicked(); }); });
    connect(seek_, &QSlider::sliderReleased, this, [this] {
        platform::Dispatch(
            [&] { emit seekRequested(static_cast<double>(seek_->value()) / SeekSteps); });
    });
    connect(mute_, &QToolButton::toggled, this,
            [this](bool on) { platform::Dispatch([&] { emit muteRequested(on); }); });
    connect(volume_, &QSlider::valueChanged, this, [this](int value) {
        platform::Dispatch([&] {
            showSpeaker();
            emit volumeRequested(value);
        });
    });
    connect(fullScreen_, &QToolButton::clicked, this,
            [this] { platform::Dispatch([&] { emit fullScreenClicked(); }); });
}

void ControlBar::setStatus(const QString& status) {
    status_ = status;
    statusLabel_->setToolTip(status);
    showStatus();
}

void ControlBar::showStatus() {
    const int room = std::max(statusLabel_->width(), 20);
    statusLabel_->setText(statusLabel_->fontMetrics().elidedText(status_, Qt::ElideRight, room));
}

void ControlBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showStatus();
}

void ControlBar::mousePressEvent(QMouseEvent* event) {
    // Presses between the buttons and on the status text are the player's: passed on, they
    // would reach the window around the player, which moves itself or opens its own menu.
    event->accept();
}

void ControlBar::contextMenuEvent(QContextMenuEvent* event) {
    // The right button on the bar asks for the player's menu, as it does on the picture.
    event->accept();
    platform::Dispatch([&] { emit menuRequested(event->globalPos()); });
}

void ControlBar::setPlaying(bool playing) {
    if (playing == playing_)
        return;
    playing_ = playing;
    playPause_->setIcon(
        style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    playPause_->setToolTip(playing ? text::Pause() : text::Play());
}

void ControlBar::setSeekable(bool seekable) {
    if (seekable == seekable_)
        return;
    seekable_ = seekable;
    seek_->setVisible(seekable);
    showStatus();
}

void ControlBar::setPosition(double seconds, double duration) {
    if (!seekable_ || seek_->isSliderDown() || !std::isfinite(seconds) ||
        !std::isfinite(duration) || duration <= 0)
        return;
    const QSignalBlocker quiet(seek_);
    const int maximum = static_cast<int>(std::min(duration * SeekSteps, 2.0e9));
    if (seek_->maximum() != maximum)
        seek_->setRange(0, maximum);
    seek_->setValue(static_cast<int>(std::clamp(seconds * SeekSteps, 0.0, double(maximum))));
}

void ControlBar::setVolume(int volume) {
    const QSignalBlocker quiet(volume_);
    volume_->setValue(volume);
    showSpeaker();
}

void ControlBar::setMuted(bool muted) {
    muted_ = muted;
    const QSignalBlocker quiet(mute_);
    mute_->setChecked(muted);
    showSpeaker();
}

// The speaker shows whether anything can be heard; its tip says what a press will do.
void ControlBar::showSpeaker() {
    const bool silent = muted_ || volume_->value() == 0;
    mute_->setIcon(
        style()->standardIcon(silent ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    mute_->setToolTip(muted_ ? text::Unmute() : text::Mute());
}

void ControlBar::setFullScreenShown(bool on) {
    fullScreen_->setToolTip(on ? text::LeaveFullScreen() : text::FullScreen());
    fullScreen_->setIcon(
        style()->standardIcon(on ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
}

} // namespace player
