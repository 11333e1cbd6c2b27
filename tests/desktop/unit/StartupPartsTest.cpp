/*
 * Checks three small helpers used around start-up: the choice of multisampling, the reading of the
 * process's memory, and the record of start-up stages. The first and last work on values given
 * here, while the memory readings come from the running test itself.
 */
#include "platform/desktop/GlContextChoice.hpp"
#include "platform/desktop/MemoryUse.hpp"
#include "platform/desktop/StartupStages.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

using platform::GlContextChoice;

TEST(GlContextChoice, SoftwareRenderersGetNoSamplesUnlessAsked) {
    struct Case {
        int asked;
        const char* renderer;
        int samples;
    };
    // Left to choose, it gives 4 samples, or 0 for a software renderer. The Radeon name also
    // contains LLVM, so that word alone must not mark a renderer as software. An empty name counts
    // as hardware, and a number asked for is kept whatever the renderer.
    const Case cases[] = {
        {GlContextChoice::automatic, "llvmpipe (LLVM 15.0.6, 256 bits)", 0},
        {GlContextChoice::automatic, "softpipe", 0},
        {GlContextChoice::automatic, "Mesa X11 Software Rasterizer", 0},
        {GlContextChoice::automatic, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", 4},
        {GlContextChoice::automatic, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 4},
        {GlContextChoice::automatic, "", 4},
        {4, "llvmpipe (LLVM 15.0.6, 256 bits)", 4},
        {0, "NVIDIA GeForce GTX 1060/PCIe/SSE2", 0},
        {8, "NVIDIA GeForce GTX 1060/PCIe/SSE2", 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GlContextChoice::samples(c.asked, c.renderer), c.samples)
            << c.renderer << " asked " << c.asked;
    }
}

TEST(MemoryUse, TellsTheDriverLibrariesFromTheRest) {
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1",
                               "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                               "/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0.0.0",
                               "/usr/lib/x86_64-linux-gnu/libglapi.so.0.0.0"}) {
        EXPECT_TRUE(platform::MemoryUse::is_driver_library(driver)) << driver;
    }
    // One path lies in a folder called dri without being a library, so the folder name alone must
    // not decide.
    for (const char* other :
         {"/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0", "/usr/lib/x86_64-linux-gnu/libc.so.6",
          "/home/player/lanerush/lanerush", "/tmp/dri/notes.txt", "[heap]"}) {
        EXPECT_FALSE(platform::MemoryUse::is_driver_library(other)) << other;
    }
    EXPECT_GT(platform::MemoryUse::resident(), 0u);
}

TEST(MemoryUse, HeapInUseFollowsAllocations) {
    // Read before the block exists, so the second reading can be compared with it. The block is 8
    // MiB and still alive then.
    const std::size_t before = platform::MemoryUse::heap_in_use();
    std::vector<char> block(8u << 20, 1);
    EXPECT_GE(platform::MemoryUse::heap_in_use(), before + block.size());
}

TEST(StartupStages, SplitsTimeAndHeapBetweenTheGameAndTheDriver) {
    platform::StartupStages stages;
    // Each stage has a name, its milliseconds, its change in heap bytes, and whether the driver is
    // to blame for it.
    stages.add({"data folder", 2.0, 1000 * 1024, false});
    stages.add({"window and GL context", 80.0, 20000 * 1024, true});
    stages.add({"first scene", 3.5, -100 * 1024, false});
    EXPECT_DOUBLE_EQ(stages.total_ms(), 85.5);
    EXPECT_EQ(stages.driver_heap(), 20000 * 1024);
    // The game's share begins with the heap already in use at the start, then adds the stages not
    // marked as the driver's: 1000 - 100 = 900 KiB. A stage that frees memory lowers the sum.
    EXPECT_EQ(stages.game_heap(), static_cast<long long>(stages.heap_at_start()) + 900 * 1024);
    // The total of 85.5 is rounded to a whole number in the text, but the stages keep one decimal.
    EXPECT_EQ(stages.summary(),
              "start-up 86 ms: data folder 2.0, window and GL context 80.0, first scene 3.5");
    const auto json = nlohmann::json::parse(stages.json());
    EXPECT_DOUBLE_EQ(json["first_frame_ms"].get<double>(), 85.5);
    // The JSON gives heap in KiB, where the stages were added in bytes.
    EXPECT_EQ(json["driver_heap_kib"], 20000);
    // Stops the test here if the count is wrong, before the entries are read by index.
    ASSERT_EQ(json["stages"].size(), 3u);
    EXPECT_EQ(json["stages"][1]["stage"], "window and GL context");
    EXPECT_EQ(json["stages"][1]["driver"], true);
    EXPECT_EQ(json["stages"][2]["heap_kib"], -100);
}

} // namespace
