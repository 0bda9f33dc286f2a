// The tracker's settings file as a FIFO: refused without waiting for a writer; the defaults stay.
#include "tracker/tracker.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(TrackerSettingsFile, AFifoIsRefusedWithoutWaiting) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("tracker.cfg").c_str(), 0600), 0);
    trackerkyx::App app, defaults;
    app.settings_dir = dir.path() + "/";
    EXPECT_TRUE(testsupport::returns_despite_fifo(dir.file("tracker.cfg"), [&] { app.load_settings(); }));
    EXPECT_EQ(trackerkyx::settings_text(app), trackerkyx::settings_text(defaults));
}

}  // namespace
