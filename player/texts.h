/*
 * Keeps every status, failure reason and control label the player shows as inline functions that
 * build a QString on each call, so every file that includes it gets the same wording. Texts that
 * take a number fill their %1 place with QString::arg. The two failure texts that take a reason
 * join it to their prefix, so one of the reason functions below is passed in as their argument, as
 * in CannotOpen(ConnectTimeout()).
 */
#pragma once

#include <QString>

// Every text that the player shows, in one place.
namespace player::text {

// The program's name, as the desktop and the sound server list it.
inline constexpr char ProgramName[] = "Tavro网络电视";

inline QString Idle() {
    return QStringLiteral("就绪");
}
inline QString PickChannel() {
    return QStringLiteral("请选择一个频道");
}
inline QString Connecting() {
    return QStringLiteral("正在连接…");
}
inline QString ConnectingTcp() {
    return QStringLiteral("正在连接 (MMS/TCP)…");
}
inline QString Opening() {
    return QStringLiteral("正在打开…");
}
// Buffering(45) puts 45 in the %1 place, just before the percent sign; nothing here clamps the
// value, so any int given is shown as it is.
inline QString Buffering(int percent) {
    return QStringLiteral("缓冲 %1%").arg(percent);
}
inline QString Playing() {
    return QStringLiteral("正在播放");
}
inline QString Paused() {
    return QStringLiteral("已暂停");
}
inline QString Stopped() {
    return QStringLiteral("已停止");
}
inline QString Ended() {
    return QStringLiteral("播放结束");
}
// The reason is appended unchanged after the prefix; an empty why leaves the prefix standing
// alone.
inline QString CannotOpen(const QString& why) {
    return QStringLiteral("无法打开: ") + why;
}
inline QString Interrupted(const QString& why) {
    return QStringLiteral("信号中断: ") + why;
}
// While a stream that broke is being opened again by itself; `attempt` counts from 1.
inline QString Reconnecting(int attempt) {
    // Reconnecting(3) fills %1 with 3; the number is shown exactly as passed, so the first attempt
    // must pass 1.
    return QStringLiteral("信号中断，正在重新连接… (第%1次)").arg(attempt);
}

// Reasons, as the two texts above complete them.
inline QString InvalidAddress() {
    return QStringLiteral("地址无效");
}
inline QString ConnectTimeout() {
    return QStringLiteral("连接超时");
}
inline QString ConnectFailed() {
    return QStringLiteral("连接失败");
}
inline QString Refused() {
    return QStringLiteral("连接被拒绝");
}
inline QString NetworkUnreachable() {
    return QStringLiteral("网络不可达");
}
inline QString HostNotFound() {
    return QStringLiteral("找不到服务器");
}
inline QString NotFound() {
    return QStringLiteral("找不到节目 (404)");
}
// ServerError(503) shows 503 inside the parentheses, formatted as a plain decimal int.
inline QString ServerError(int code) {
    return QStringLiteral("服务器错误 (%1)").arg(code);
}
inline QString UnknownFormat() {
    return QStringLiteral("无法识别的格式");
}
inline QString NothingToPlay() {
    return QStringLiteral("没有可播放的内容");
}
inline QString LoadingFailed() {
    return QStringLiteral("载入失败");
}
inline QString EmptyPlaylist() {
    return QStringLiteral("播放列表为空");
}
inline QString EngineMissing() {
    return QStringLiteral("播放引擎无法启动");
}
inline QString StreamEnded() {
    return QStringLiteral("节目源已停止发送");
}
inline QString BufferTimeout() {
    return QStringLiteral("缓冲超时");
}
inline QString Frozen() {
    return QStringLiteral("画面停止");
}
inline QString PlaybackFailed() {
    return QStringLiteral("播放失败");
}

// Control bar and context menu.
inline QString Play() {
    return QStringLiteral("播放");
}
inline QString Pause() {
    return QStringLiteral("暂停");
}
inline QString Stop() {
    return QStringLiteral("停止");
}
inline QString Mute() {
    return QStringLiteral("静音");
}
inline QString Unmute() {
    return QStringLiteral("取消静音");
}
inline QString Volume() {
    return QStringLiteral("音量");
}
inline QString Seek() {
    return QStringLiteral("进度");
}
inline QString FullScreen() {
    return QStringLiteral("全屏");
}
inline QString LeaveFullScreen() {
    return QStringLiteral("退出全屏");
}

} // namespace player::text
