// The animator's settings file as a FIFO: refused without waiting for a writer; the defaults stay.
#include "animator/animator.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(AnimSettingsFile, AFifoIsRefusedWithoutWaiting) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("animator.cfg").c_str(), 0600), 0);
    anim::App app, defaults;
    app.settings_dir = defaults.settings_dir = dir.path() + "/";
    EXPECT_TRUE(testsupport::returns_despite_fifo(dir.file("animator.cfg"), [&] { app.load_settings(); }));
    EXPECT_EQ(app.settings_text(), defaults.settings_text());
}

}  // namespace
