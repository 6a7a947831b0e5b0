// Presenting a window's back buffer: a full 627 × 335 frame and one 22 × 22
// damage rectangle (the busy wheel's size), through the window's own path
// (invalidate, paint event to the owner, present of the damaged rectangles)
// against bare SDL code that copies the same pixels into its window surface
// and updates the same rectangle. Both windows use SDL's X11 framebuffer
// (shared-memory images), as the window layer asks for.
#include "common/RatioReporter.h"
#include "uia/application/Application.h"
#include "uia/application/Init_UIA.h"
#include "uia/loop/EventTypes.h"
#include "uia/picture/Picture.h"
#include "uia/window/StandaloneWindow.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace Lumo::UIA;

namespace {

constexpr int kWidth = 627, kHeight = 335;
constexpr Lumo::GP::Rect kFull{0, 0, kWidth, kHeight};
constexpr Lumo::GP::Rect kWheel{300, 150, 322, 172};

// An owner that leaves the back buffer as it is: what is measured is the
// way from the damage to the screen, not drawing.
struct Owner : StandaloneWindow {
    bool handleEvent(std::uint32_t type, void* data) override {
        if (type == Events::kPaint)
            return true;
        return StandaloneWindow::handleEvent(type, data);
    }
};

struct Setup {
    std::unique_ptr<Application> app;
    std::unique_ptr<Owner> window;
    SDL_Window* bare = nullptr;
    Picture pixels;
    bool ready = false;

    Setup() {
        if (!Init_UIA())
            return;
        app = std::make_unique<Application>();
        window = std::make_unique<Owner>();
        WindowCreateParams p;
        p.flags = WindowCreateParams::kSizeGiven | WindowCreateParams::kClientSize;
        p.options = WindowCreateParams::kFixedSize;
        p.right = kWidth;
        p.bottom = kHeight;
        if (!window->create(p))
            return;
        window->setVisible(true);
        bare = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, 0);
        pixels.resize(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.setPixel(x, y, 0xFF000000u | std::uint32_t(x * 977 + y * 131));
        // The window's back buffer gets the same pixels.
        window->impl()->uploadLayered(pixels);
        app->runUntil([] { return false; }, std::chrono::milliseconds(300));
        ready = bare && SDL_GetWindowSurface(bare);
    }
    ~Setup() {
        if (bare)
            SDL_DestroyWindow(bare);
        window.reset();
        app.reset();
        Exit_UIA();
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void windowPresents(benchmark::State& state, Lumo::GP::Rect rect) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no X server (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        s.window->invalidate(rect);
        s.window->update();
    }
}

void bareSdlPresents(benchmark::State& state, Lumo::GP::Rect rect) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no X server (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        SDL_Surface* surface = SDL_GetWindowSurface(s.bare);
        const std::size_t bytes = std::size_t(rect.right - rect.left) * 4;
        for (int y = rect.top; y < rect.bottom; ++y)
            std::memcpy(static_cast<unsigned char*>(surface->pixels) + y * surface->pitch +
                            rect.left * 4,
                        s.pixels.row(y) + rect.left, bytes);
        SDL_Rect r{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
        SDL_UpdateWindowSurfaceRects(s.bare, &r, 1);
    }
}

BENCHMARK_CAPTURE(windowPresents, full, kFull)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(bareSdlPresents, full, kFull)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(windowPresents, wheel, kWheel)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(bareSdlPresents, wheel, kWheel)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return Lumo::Bench::runWithRatios(argc, argv,
                                      {{"windowPresents/full", "bareSdlPresents/full"},
                                       {"windowPresents/wheel", "bareSdlPresents/wheel"},
                                       {"windowPresents/wheel", "windowPresents/full"},
                                       {"bareSdlPresents/wheel", "bareSdlPresents/full"}});
}
