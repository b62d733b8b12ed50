// The game's HUD and its camera, as a player sees and moves them, on the
// X display with a window manager: in the default (scene-graph) renderer
// and in OpenGL a played place shows the camera buttons, the arrow-key
// panels and the health bar, each whole, at its own size and apart from
// the others; a drag with the right
// button through the X server turns the camera, in a played place and in
// the studio's view.
#include "support/ChildProcess.h"
#include "support/PngPixels.h"
#include "support/TempFolder.h"
#include "support/Vntui.h"
#include "support/WindowList.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

// After the test framework: the X headers define words it uses.
#include "support/ShownTopLevel.h"

#include <X11/Xlib.h>
#include <png.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hud_x11 {

using testing_support::PngPixels;
using testing_support::readBytes;
using testing_support::TempFolder;
using Process = testing_support::ChildProcess;
using Window = testing_support::ListedWindow;

// An image file's pixels as RGBA rows, top first.
struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;

    bool read(const std::string& path) {
        const std::string bytes = readBytes(path);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
            return false;
        image.format = PNG_FORMAT_RGBA;
        pixels.assign(PNG_IMAGE_SIZE(image), 0);
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            return false;
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        return true;
    }
};

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1 and y1 just past the last pixel
};

std::string text(const Box& b) {
    return "(" + std::to_string(b.x0) + ", " + std::to_string(b.y0) + ")-(" + std::to_string(b.x1) + ", " +
           std::to_string(b.y1) + ")";
}

bool overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

bool near(const std::uint8_t* shown, const std::uint8_t* wanted, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(shown[c]) - int(wanted[c])) > tolerance)
            return false;
    return true;
}

// Where the image shows whole in the picture's right half: each place at
// which 199 in 200 of its opaque pixels have their colour (a pixel may take
// a little of its neighbours' through the 2D pass's filtering).
std::vector<Box> findImage(const PngPixels& shot, const Rgba& image) {
    struct Texel {
        int x, y;
        const std::uint8_t* rgb;
    };
    std::vector<Texel> opaque;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.pixels[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4];
            if (p[3] == 255)
                opaque.push_back(Texel{x, y, p});
        }
    std::vector<Box> found;
    if (opaque.size() < 100)
        return found;
    const std::size_t allowed = opaque.size() / 200;
    const std::size_t stride = opaque.size() / 16;
    for (int y = 0; y + image.height <= shot.height; ++y)
        for (int x = shot.width / 2; x + image.width <= shot.width; ++x) {
            // A few texels spread over the image first: most places fail
            // there.
            int misses = 0;
            for (std::size_t i = 0; i < opaque.size() && misses < 2; i += stride)
                misses += near(shot.at(x + opaque[i].x, y + opaque[i].y), opaque[i].rgb, 40) ? 0 : 1;
            if (misses >= 2)
                continue;
            std::size_t wrong = 0;
            for (const Texel& t : opaque)
                if (!near(shot.at(x + t.x, y + t.y), t.rgb, 40) && ++wrong > allowed)
                    break;
            // A near place beside a match (the image's rim may be plain) is
            // the same showing.
            const Box here{x, y, x + image.width, y + image.height};
            if (wrong <= allowed &&
                std::none_of(found.begin(), found.end(), [&](const Box& b) { return overlap(b, here); }))
                found.push_back(here);
        }
    return found;
}

// The picture's channel sums over every rectangle from its top-left corner:
// the mean colour of any block at once.
struct Sums {
    int width = 0;
    std::vector<std::int64_t> sum;  // (width + 1) x (height + 1) x 3

    explicit Sums(const PngPixels& shot)
        : width(shot.width), sum(std::size_t(shot.width + 1) * std::size_t(shot.height + 1) * 3, 0) {
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                for (int c = 0; c < 3; ++c)
                    at(x + 1, y + 1, c) = shot.at(x, y)[c] + at(x, y + 1, c) + at(x + 1, y, c) - at(x, y, c);
    }
    std::int64_t& at(int x, int y, int c) {
        return sum[(std::size_t(y) * std::size_t(width + 1) + std::size_t(x)) * 3 + c];
    }
    std::int64_t get(int x, int y, int c) const {
        return sum[(std::size_t(y) * std::size_t(width + 1) + std::size_t(x)) * 3 + c];
    }
    // The mean of channel c over the n x n block at (x, y).
    int mean(int x, int y, int n, int c) const {
        return int((get(x + n, y + n, c) - get(x, y + n, c) - get(x + n, y, c) + get(x, y, c)) / (n * n));
    }
};

// Where the image shows whole at its own size in the picture's right half,
// compared in blocks of 4 x 4 pixels: each place at which 29 in 30 of the
// image's opaque blocks (all of a small image's) have their mean colour. OpenGL draws the image from
// a texture stretched to a power of two, which blurs its edges a little
// (the pixels of findImage differ there) but keeps each block's colour;
// an image drawn larger puts its borders and signs in other blocks.
std::vector<Box> findImageInBlocks(const PngPixels& shot, const Sums& sums, const Rgba& image) {
    constexpr int n = 4;
    struct Block {
        int x, y, rgb[3];
    };
    std::vector<Block> blocks;
    for (int by = 0; by + n <= image.height; by += n)
        for (int bx = 0; bx + n <= image.width; bx += n) {
            Block b{bx, by, {0, 0, 0}};
            bool opaque = true;
            for (int y = by; y < by + n; ++y)
                for (int x = bx; x < bx + n; ++x) {
                    const std::uint8_t* p =
                        &image.pixels[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4];
                    opaque = opaque && p[3] == 255;
                    for (int c = 0; c < 3; ++c)
                        b.rgb[c] += p[c];
                }
            for (int& c : b.rgb)
                c /= n * n;
            if (opaque)
                blocks.push_back(b);
        }
    if (blocks.size() < 12)
        return {};
    const std::size_t allowed = blocks.size() / 30;
    // The places that match, each with how far its blocks are from the
    // image's; of overlapping places (a block's mean hardly changes by a
    // pixel's shift) the nearest is where the image is.
    struct Place {
        std::int64_t distance;
        Box box;
    };
    std::vector<Place> places;
    for (int y = 0; y + image.height <= shot.height; ++y)
        for (int x = shot.width / 2; x + image.width <= shot.width; ++x) {
            std::size_t wrong = 0;
            std::int64_t distance = 0;
            for (const Block& b : blocks) {
                int worst = 0;
                for (int c = 0; c < 3; ++c) {
                    const int d = std::abs(sums.mean(x + b.x, y + b.y, n, c) - b.rgb[c]);
                    distance += d;
                    worst = std::max(worst, d);
                }
                if (worst > 32 && ++wrong > allowed)
                    break;
            }
            if (wrong <= allowed)
                places.push_back(Place{distance, Box{x, y, x + image.width, y + image.height}});
        }
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.distance < b.distance; });
    std::vector<Box> found;
    for (const Place& p : places)
        if (std::none_of(found.begin(), found.end(), [&](const Box& b) { return overlap(b, p.box); }))
            found.push_back(p.box);
    return found;
}

// The health bar: the box around the pixels of its green (full health) in
// the picture's right half, and whether that box is green throughout.
bool findHealthBar(const PngPixels& shot, Box* found) {
    const std::uint8_t green[3] = {129, 197, 22};
    Box b{shot.width, shot.height, 0, 0};
    for (int y = 0; y < shot.height; ++y)
        for (int x = shot.width / 2; x < shot.width; ++x)
            if (near(shot.at(x, y), green, 6)) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
    if (b.x1 <= b.x0 || b.y1 <= b.y0)
        return false;
    int inside = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x)
            inside += near(shot.at(x, y), green, 6) ? 1 : 0;
    *found = b;
    return inside * 20 >= (b.x1 - b.x0) * (b.y1 - b.y0) * 19;
}

// The share of pixels (0 to 1) whose colour differs by more than 24 in a
// channel between two pictures of one size.
double changedShare(const PngPixels& a, const PngPixels& b) {
    if (a.width != b.width || a.height != b.height || a.width == 0 || a.height == 0)
        return 1.0;
    std::size_t changed = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            changed += near(a.at(x, y), b.at(x, y), 24) ? 0 : 1;
    return double(changed) / (double(a.width) * double(a.height));
}

// The game's view among the program's windows: the child "Vantor" with id 1.
const Window* gameView(const std::vector<Window>& list) {
    for (const Window& w : list)
        if (w.text == "Vantor" && w.id == 1)
            return &w;
    return nullptr;
}

// A game's script that makes what the health bar and the arrow panels show
// for: the visit, and a model driven by each of the two keyboard
// controllers; it says when the local player has a character.
const char kHudScript[] = "game:GetService('Visit') "
                          "for i, kind in ipairs({'KeyboardRight', 'KeyboardLeft'}) do "
                          "local m = Instance.new('Model') local p = Instance.new('Part') "
                          "p.Anchored = true p.Position = Vector3.new(60 * i, 100, 200) "
                          "p.RightSurface = 'Motor' p.RightSurfaceInput = 'Steer' p.Parent = m "
                          "m.Controller = kind m.Parent = workspace end "
                          "delay(0, function() local players = game:GetService('Players') "
                          "while not (players.LocalPlayer and players.LocalPlayer.Character) do wait(0.2) end "
                          "print('the character is in') end)";

class GameHud : public testing::Test {
protected:
    GameHud() : environment(testing_support::studioProgramEnvironment(home.path)) {
        std::filesystem::copy_file(std::string(VANTOR_FIXTURES) + "/places/two_spawns.vntl", place);
    }

    std::unique_ptr<Process> start(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), VANTOR_PROGRAM);
        return std::make_unique<Process>(arguments, environment, home.path + "/out.txt", home.path + "/err.txt");
    }
    std::string out() const { return readBytes(home.path + "/out.txt"); }
    std::string err() const { return readBytes(home.path + "/err.txt"); }

    std::vector<Window> windows() {
        const vntui::Outcome listing = testing_support::callVntui({"windows"}, home.path);
        return listing.status == 0 ? testing_support::parseWindowList(listing.out) : std::vector<Window>();
    }
    // The game's view once the program lists it; false at the hang bound.
    bool awaitView(Window* view) {
        return testing_support::waitUntil([&] {
            const std::vector<Window> list = windows();
            const Window* found = gameView(list);
            if (found && found->rect[2] > found->rect[0])
                *view = *found;
            return found != nullptr;
        });
    }
    // A picture of the game's view.
    bool snapshot(PngPixels* shot) {
        const std::string file = home.path + "/view.png";
        std::filesystem::remove(file);
        testing_support::runVntui({"wait-idle", "500"}, home.path);  // never idle while a game runs
        testing_support::runVntui({"snapshot", "--id", "1", file}, home.path);
        return shot->read(file);
    }
    // The view's picture once two in a row show the same (the camera has
    // settled behind the character or on the place).
    bool settledPicture(PngPixels* shot) {
        PngPixels before;
        return testing_support::waitUntil([&] {
            const bool same = snapshot(shot) && before.width > 0 && changedShare(before, *shot) < 0.005;
            before = *shot;
            return same;
        });
    }
    bool saw(const std::string& line) {
        return testing_support::waitUntil([&] { return out().find(line + "\n") != std::string::npos; }, 180);
    }

    // A 200-pixel drag to the right with the right button across the
    // view's middle through the X server turns the camera: most of the
    // view's picture changes.
    void rightDragTurnsTheCamera() {
        Window view;
        ASSERT_TRUE(awaitView(&view)) << err();
        PngPixels still;
        ASSERT_TRUE(settledPicture(&still)) << err();
        // The press comes after the window manager gave the program's window
        // the focus, as a user's does.
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        EXPECT_TRUE(testing_support::waitUntil([&] {
            return testing_support::keyboardTopLevelTitle(display).find("Vantor") != std::string::npos;
        })) << testing_support::keyboardTopLevelTitle(display);
        XCloseDisplay(display);
        const int y = (view.rect[1] + view.rect[3]) / 2;
        const int x = (view.rect[0] + view.rect[2]) / 2 - 100;
        testing_support::XTestInput input;
        ASSERT_TRUE(input.ready()) << input.problem();
        ASSERT_TRUE(input.drag(x, y, x + 200, y, 10, 3));
        PngPixels turned;
        EXPECT_TRUE(
            testing_support::waitUntil([&] { return snapshot(&turned) && changedShare(still, turned) > 0.2; }, 30))
            << "share changed " << changedShare(still, turned);
    }

    // The played place's HUD: each image whole at its own size (compared in
    // blocks where the renderer filters the images' edges), the health bar,
    // none over another.
    void showsTheHudWholeAndApart(bool inBlocks);

    TempFolder home;
    std::map<std::string, std::string> environment;
    const std::string place = home.path + "/two_spawns.vntl";
};

// In both renderers: the default (scene-graph) one and OpenGL (graphics
// mode 2), which stretches a 40-pixel image to a 64-texel texture and must
// still draw it 40 pixels wide.
TEST_F(GameHud, CameraButtonsArrowPanelsAndHealthBarShowWholeAndApart) {
    for (const char* mode : {"", "2"}) {
        SCOPED_TRACE(std::string("graphics mode ") + (*mode ? mode : "default"));
        const std::string settings = home.path + "/data/Vantor/GlobalSettings7.xml";
        std::filesystem::create_directories(home.path + "/data/Vantor");
        std::filesystem::remove(settings);
        if (*mode)
            std::ofstream(settings) << "<vantor version=\"4\"><Item class=\"RenderSettings\"><Properties>"
                                       "<token name=\"graphicsMode\">"
                                    << mode << "</token></Properties></Item></vantor>";
        std::filesystem::remove(home.path + "/out.txt");
        showsTheHudWholeAndApart(*mode != 0);
    }
}

void GameHud::showsTheHudWholeAndApart(bool inBlocks) {
    auto vantor = start({"--play", place, "--diagnostics", "-Script", kHudScript});
    ASSERT_TRUE(saw("the character is in")) << out() << err();
    Window view;
    ASSERT_TRUE(awaitView(&view)) << err();
    PngPixels shot;
    ASSERT_TRUE(settledPicture(&shot)) << err();
    // Each image where it shows; an image button shows its disabled image
    // while its verb is off. Keys of the two panels may share an image: an
    // image shows as often as the names that have it.
    const char* const names[] = {"CameraTiltUp", "CameraTiltDown", "CameraZoomIn", "CameraZoomOut", "Controller1",
                                 "Controller2",  "U_key",          "J_key",        "H_key",         "K_key",
                                 "W_key",        "S_key",          "A_key",        "D_key"};
    std::map<std::string, Rgba> images;
    for (const char* name : names)
        for (const std::string& file : {std::string(name), std::string(name) + "_ds"})
            ASSERT_TRUE(images[file].read(std::string(VANTOR_CONTENT) + "/textures/" + file + ".png")) << file;
    const Sums sums(shot);
    const auto find = [&](const Rgba& image) {
        return inBlocks ? findImageInBlocks(shot, sums, image) : findImage(shot, image);
    };
    std::vector<std::pair<std::string, Box>> shown;
    for (const char* name : names) {
        int sharing = 0;
        for (const char* other : names)
            sharing += images[other].pixels == images[name].pixels ? 1 : 0;
        std::vector<Box> at = find(images[name]);
        if (at.empty())
            at = find(images[std::string(name) + "_ds"]);
        EXPECT_EQ(int(at.size()), sharing) << name << " is not drawn whole";
        for (const Box& b : at) {
            bool seen = false;
            for (const auto& s : shown)
                seen = seen || (s.second.x0 == b.x0 && s.second.y0 == b.y0);
            if (!seen)
                shown.emplace_back(name, b);
        }
    }
    EXPECT_EQ(shown.size(), std::size(names));
    Box bar;
    EXPECT_TRUE(findHealthBar(shot, &bar)) << "no health bar: " << text(bar);
    // The bar is an eighth of the view's height.
    EXPECT_NEAR(bar.y1 - bar.y0, shot.height / 8, 2) << text(bar);
    shown.emplace_back("health bar", bar);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Box& b = shown[i].second;
        EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= shot.width && b.y1 <= shot.height) << shown[i].first;
        for (std::size_t k = i + 1; k < shown.size(); ++k)
            EXPECT_FALSE(overlap(b, shown[k].second))
                << shown[i].first << " " << text(b) << " and " << shown[k].first << " " << text(shown[k].second);
    }
    vantor->signal(SIGTERM);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(GameHud, ARightButtonDragTurnsTheCameraOfAPlayedPlace) {
    auto vantor = start({"--play", place, "--diagnostics", "-Script", kHudScript});
    ASSERT_TRUE(saw("the character is in")) << out() << err();
    rightDragTurnsTheCamera();
    vantor->signal(SIGTERM);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

TEST_F(GameHud, ARightButtonDragTurnsTheCameraOfTheStudiosView) {
    auto vantor = start({place, "--diagnostics"});
    rightDragTurnsTheCamera();
    vantor->signal(SIGTERM);
    EXPECT_EQ(vantor->wait(std::chrono::seconds(60)), 0) << err();
}

}  // namespace hud_x11
