// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// A window opened beside the main one (the map) never covers it.
#include "app/ui/SideBySide.h"

#include <gtest/gtest.h>

TEST(SideBySideTest, AWindowGoesBesideTheMainOneAndNeverOverIt)
{
    struct Case {
        const char* what;
        QRect screen;
        QRect main;
        QSize wanted;
        QRect window;
        std::optional<QRect> main2; // where the main window goes, when it must move
        int minimumWidth = 240;     // the narrowest the window can be
    };
    const Case cases[] = {
        {"room to the right", {0, 0, 1920, 1080}, {100, 100, 800, 600}, {640, 480}, {908, 100, 640, 480}, {}},
        {"room to the left only", {0, 0, 1920, 1080}, {1200, 100, 700, 600}, {640, 480}, {552, 100, 640, 480}, {}},
        {"narrowed to the wider side", {0, 0, 1280, 1024}, {300, 0, 800, 600}, {640, 480}, {0, 0, 292, 480}, {}},
        {"no room: the two share the screen", {0, 0, 1024, 768}, {0, 0, 1000, 700}, {640, 480}, {516, 0, 508, 480},
         QRect(0, 0, 508, 700)},
        {"too little room for the narrowest window: the screen shared, the window no narrower",
         {0, 0, 1360, 768}, {340, 0, 680, 600}, {640, 480}, {682, 0, 678, 480}, QRect(0, 0, 674, 600), 678},
        {"taller than the screen", {0, 0, 1920, 1080}, {100, 100, 800, 600}, {640, 2000}, {908, 0, 640, 1080}, {}},
        {"a screen that does not start at 0", {1920, 0, 1920, 1080}, {2000, 50, 800, 600}, {640, 480},
         {2808, 50, 640, 480}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SideBySide placed = PlaceBeside(c.screen, c.main, c.wanted, c.minimumWidth);
        EXPECT_EQ(placed.window, c.window);
        EXPECT_EQ(placed.main, c.main2);
        EXPECT_FALSE(placed.window.intersects(placed.main.value_or(c.main)));
        EXPECT_TRUE(c.screen.contains(placed.window));
    }
}
