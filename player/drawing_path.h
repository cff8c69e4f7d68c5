#pragma once

#include <QByteArray>

#include <optional>

namespace player {

// How the video reaches the screen: the engine's OpenGL renderer on a real GPU, or the engine's
// software renderer into an image where OpenGL would only be emulated on the CPU (emulated
// OpenGL costs more CPU time and twice the memory of scaling the picture in software).
enum class DrawingPath { OpenGL, Software };

// What VEVEDOVODO_VIDEO_DRAWING asks for ("software" or "opengl"); nothing for anything else.
std::optional<DrawingPath> RequestedDrawingPath(const QByteArray& value);

// True for an OpenGL renderer that draws on the CPU (Mesa's llvmpipe, softpipe, swrast).
bool IsSoftwareRenderer(const QByteArray& renderer);

// Decided once per process, the first time a picture is about to be drawn (never while the
// window is being made): the variable when set, else the OpenGL renderer's own name.
DrawingPath ChosenDrawingPath();

} // namespace player
