/*
 * Loads the playback engine's shared library at run time and checks the function table it yields,
 * the refusal of an absent or unrelated library with a readable reason, and that the background
 * load settles. It also checks two helpers that choose how pictures are drawn: spotting an
 * emulated OpenGL renderer from its name, and reading the value that forces one drawing path.
 */
#include "player/drawing_path.h"
#include "player/engine_library.h"

#include <gtest/gtest.h>

namespace {

using player::DrawingPath;
using player::LoadEngineLibrary;

TEST(EngineLibrary, TheBuildsLibraryLoadsWithEveryFunction) {
    // The library name comes from the build; on failure functions is empty and failure says why,
    // which the assertion prints.
    const player::LoadedLibrary loaded = LoadEngineLibrary(VEVEDOVODO_TEST_ENGINE_SONAME);
    ASSERT_TRUE(loaded.functions) << loaded.failure.toStdString();
    const player::EngineFunctions& mpv = *loaded.functions;
    // Each member is converted to a plain pointer so one loop can check them all.
    const void* functions[] = {
        reinterpret_cast<const void*>(mpv.client_api_version),
        reinterpret_cast<const void*>(mpv.error_string),
        reinterpret_cast<const void*>(mpv.create),
        reinterpret_cast<const void*>(mpv.initialize),
        reinterpret_cast<const void*>(mpv.terminate_destroy),
        reinterpret_cast<const void*>(mpv.set_option_string),
        reinterpret_cast<const void*>(mpv.observe_property),
        reinterpret_cast<const void*>(mpv.request_log_messages),
        reinterpret_cast<const void*>(mpv.set_wakeup_callback),
        reinterpret_cast<const void*>(mpv.wait_event),
        reinterpret_cast<const void*>(mpv.command_async),
        reinterpret_cast<const void*>(mpv.command_node_async),
        reinterpret_cast<const void*>(mpv.set_property_async),
        reinterpret_cast<const void*>(mpv.render_context_create),
        reinterpret_cast<const void*>(mpv.render_context_set_update_callback),
        reinterpret_cast<const void*>(mpv.render_context_update),
        reinterpret_cast<const void*>(mpv.render_context_render),
        reinterpret_cast<const void*>(mpv.render_context_free),
    };
    // Stops the build when a pointer is added to EngineFunctions without being listed above, given
    // that the table holds only pointers of this size.
    static_assert(sizeof(functions) == sizeof(player::EngineFunctions),
                  "every function of the table is checked here");
    for (const void* function : functions)
        EXPECT_NE(function, nullptr);
    // Each pointer is the function it is named for, not merely some symbol.
    EXPECT_EQ(mpv.client_api_version() >> 16, MPV_CLIENT_API_VERSION >> 16);
    EXPECT_STREQ(mpv.error_string(MPV_ERROR_NOMEM), "memory allocation failed");
}

TEST(EngineLibrary, AMissingOrForeignLibraryIsRefusedWithItsReason) {
    // The failure text must name the file that was asked for.
    const player::LoadedLibrary missing = LoadEngineLibrary("libvevedovodo-no-such-engine.so.9");
    EXPECT_FALSE(missing.functions);
    EXPECT_TRUE(missing.failure.contains(QStringLiteral("libvevedovodo-no-such-engine.so.9")))
        << missing.failure.toStdString();

    // A library that loads but is not the engine: the first function it lacks is named.
    const player::LoadedLibrary foreign = LoadEngineLibrary("libm.so.6");
    EXPECT_FALSE(foreign.functions);
    EXPECT_TRUE(foreign.failure.contains(QStringLiteral("lacks mpv_client_api_version")))
        << foreign.failure.toStdString();
}

TEST(EngineLibrary, AnEndingProgramWaitsForALoadUnderWay) {
    // The load runs in the background; EngineLoadSettled waits up to 60 s for it to finish,
    // whether it succeeded or not.
    player::StartLoadingEngine();
    ASSERT_TRUE(player::EngineLoadSettled(std::chrono::seconds(60)));
    // Settled means over: the table answers at once from here on.
    EXPECT_TRUE(player::EngineLibraryLoaded());
    EXPECT_NE(player::LoadedEngine(), nullptr);
}

TEST(DrawingPath, SoftwareOnlyWhereOpenGLIsEmulated) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        // A real GPU whose shader compiler is LLVM is still a GPU.
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (LLVMPIPE (LLVM 15.0.6, 256 bits))", true},
    };
    // A name counts as software when it contains one of the software rasterizers anywhere, even
    // inside a virtual GPU's name as in the last row, while a mention of LLVM alone leaves a real
    // GPU a GPU.
    for (const auto& c : cases)
        EXPECT_EQ(player::IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

TEST(DrawingPath, TheVariableForcesEitherPathAndNothingElse) {
    // Case and surrounding whitespace are ignored; an empty or unknown value gives nullopt,
    // meaning no path is forced.
    EXPECT_EQ(player::RequestedDrawingPath("software"), DrawingPath::Software);
    EXPECT_EQ(player::RequestedDrawingPath(" OpenGL\n"), DrawingPath::OpenGL);
    EXPECT_EQ(player::RequestedDrawingPath(""), std::nullopt);
    EXPECT_EQ(player::RequestedDrawingPath("gpu"), std::nullopt);
}

} // namespace
