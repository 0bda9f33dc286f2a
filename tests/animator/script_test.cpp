// The script driver: the file's parsing, chords, the input events each step queues frame by
// frame, and the expect checks with their output lines.
#include "animator/script.h"

#include "animator/animator.h"
#include "support/files.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>

namespace {

using namespace anim;

// A bare ImGui context: the driver's events are read off the queue, then applied to the IO
// state as NewFrame would, so duplicate filtering behaves as in the window.
struct ScriptRun {
    App app;
    Script script;
    // Filled by the script on a frame that asks for a screenshot; frame() empties it first, so it
    // tells only about the latest frame.
    std::string shot;
    bool quit = false;

    explicit ScriptRun(std::string const& text) {
        ctx = ImGui::CreateContext();
        script.load(text);
    }
    ~ScriptRun() { ImGui::DestroyContext(ctx); }
    // The destructor destroys ctx, so a copy would destroy the same context a second time.
    ScriptRun(ScriptRun const&) = delete;
    ScriptRun& operator=(ScriptRun const&) = delete;

    // One frame's events, e.g. "pos 10,10 down0" or "ModCtrl+ Z+".
    std::string frame() {
        shot.clear();
        script.frame(app, ImGui::GetIO(), shot, quit);
        std::string out;
        // The queue has to be read here, before UpdateInputEvents below empties it. Events are
        // joined with single spaces in queue order, so a frame that queued nothing gives an empty
        // string.
        for (ImGuiInputEvent const& e : ctx->InputEventsQueue) {
            char buf[64];
            switch (e.Type) {
            case ImGuiInputEventType_MousePos:
                std::snprintf(buf, sizeof buf, "pos %g,%g", e.MousePos.PosX, e.MousePos.PosY);
                break;
            case ImGuiInputEventType_MouseButton:
                std::snprintf(buf, sizeof buf, "%s%d", e.MouseButton.Down ? "down" : "up", e.MouseButton.Button);
                break;
            case ImGuiInputEventType_MouseWheel:
                std::snprintf(buf, sizeof buf, "wheel %g,%g", e.MouseWheel.WheelX, e.MouseWheel.WheelY);
                break;
            case ImGuiInputEventType_Key:
                std::snprintf(buf, sizeof buf, "%s%s", ImGui::GetKeyName(e.Key.Key), e.Key.Down ? "+" : "-");
                break;
            case ImGuiInputEventType_Text:
                std::snprintf(buf, sizeof buf, "char %u", e.Text.Char);
                break;
            default:
                std::snprintf(buf, sizeof buf, "other");
            }
            out += (out.empty() ? "" : " ") + std::string(buf);
        }
        // Passing false turns off ImGui's event trickling, so the whole queue is applied at once
        // and nothing carries over into the next frame's string. Applying it also matters for the
        // expected text: ImGui drops an event that repeats the current state, such as a move to
        // where the mouse already is.
        ImGui::UpdateInputEvents(false);
        return out;
    }
    // The events of each frame until the script asks to quit (at most `limit` frames).
    std::vector<std::string> frames(int limit = 40) {
        std::vector<std::string> out;
        // quit is tested before each frame, so the frame that sets it is still recorded. That is
        // why the expected lists end with an entry for the end of the script. The limit stops a
        // script that never quits from hanging the test.
        for (int i = 0; i < limit && !quit; ++i) out.push_back(frame());
        return out;
    }

    ImGuiContext* ctx;
};

TEST(AnimScriptParse, LinesCommandsAndArguments) {
    std::vector<Script::Step> s = Script::parse(
        "# comment\r\n"
        "\n"
        "click  10   20 right  \r\n"
        "  move 1 2\n"
        "type two  words \n"
        "wheel 1\t2 3\n"
        "copy a b > c > d\n"
        "copy a b\n"
        "echo\n"
        "#shot x.png\n"
        "shot my shot.png");
    // This is an ASSERT because the loop below runs to s.size() and would index past the end of
    // rows if there were more steps than expected.
    ASSERT_EQ(s.size(), 8u);
    struct Row {
        int line;
        char const* command;
        std::vector<std::string> args;
    };
    Row const rows[] = {
        {3, "click", {"10", "20", "right"}},
        {4, "", {"move", "1", "2"}},      // leading blanks: an empty command
        {5, "type", {"two  words"}},
        {6, "wheel", {"1\t2", "3"}},      // tabs are part of words
        {7, "copy", {"a b", "c > d"}},
        {8, "copy", {"a b"}},
        {9, "echo", {}},
        {11, "shot", {"my shot.png"}},
    };
    for (size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i].line, rows[i].line);
        EXPECT_EQ(s[i].command, rows[i].command);
        EXPECT_EQ(s[i].args, rows[i].args);
    }
    EXPECT_TRUE(Script::parse("").empty());
}

// Names are matched in lower case and kept in the order written. A part that is empty or unknown
// is skipped without spoiling the others: "+alt++7" still gives Alt and 7, while "Space+space+Z"
// gives just the one space. Function keys run from f1 to f24, and a lone "f" is the letter.
TEST(AnimScriptParse, ChordsAndButtons) {
    struct Row {
        char const* text;
        std::vector<ImGuiKey> keys;
    };
    Row const rows[] = {
        {"ctrl+z", {ImGuiMod_Ctrl, ImGuiKey_Z}},
        {"ctrl+shift+s", {ImGuiMod_Ctrl, ImGuiMod_Shift, ImGuiKey_S}},
        {"F5", {}},
        {"f5", {ImGuiKey_F5}},
        {"f24", {ImGuiKey_F24}},
        {"f0", {}},
        {"f25", {}},
        {"f", {ImGuiKey_F}},
        {"ctrl+", {ImGuiMod_Ctrl}},
        {"+alt++7", {ImGuiMod_Alt, ImGuiKey_7}},
        {"[+]+pagedown+equal", {ImGuiKey_LeftBracket, ImGuiKey_RightBracket, ImGuiKey_PageDown, ImGuiKey_Equal}},
        {"Space+space+Z", {ImGuiKey_Space}},
        {"", {}},
    };
    for (Row const& r : rows) EXPECT_EQ(Script::chord(r.text), r.keys) << r.text;

    // The second parameter is an index into args. Button numbers are ImGui's: 0 left, 1 right, 2
    // middle. A word that isn't recognised, such as "Right" with a capital, and an index past the
    // end both fall back to left.
    std::vector<std::string> args{"1", "right", "middle", "left", "Right"};
    EXPECT_EQ(Script::button(args, 1), 1);
    EXPECT_EQ(Script::button(args, 2), 2);
    EXPECT_EQ(Script::button(args, 3), 0);
    EXPECT_EQ(Script::button(args, 4), 0);
    EXPECT_EQ(Script::button(args, 9), 0);
}

// The drag covers 100 pixels in 4 steps, 25 at a time, so x goes 35, 60, 85, 110; the start is not
// repeated after the press. The expects on either side mark where each gesture ends.
TEST(AnimScriptEvents, ClickTakesThreeFramesAndDragNine) {
    ScriptRun run("click 100 200\nexpect anims 0\ndrag 10 10 110 10 4\nexpect anims 0\n");
    std::vector<std::string> want = {
        "pos 0,0 pos 100,200", "down0", "up0",                   // the click
        "",                                                      // the expect, on frame 4
        "pos 10,10", "down0",                                    // the drag's move and press,
        "pos 35,10", "pos 60,10", "pos 85,10", "pos 110,10",     // four steps to the end,
        "", "", "up0",                                           // two frames there, the release
        "",                                                      // the expect, on frame 14
        "",                                                      // the end
    };
    // The value of script.checks after each frame. It stays at 1 from frame 4 to frame 13, which
    // proves that the second expect waits until the drag has released its button.
    std::vector<int> checks_after = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2};
    std::vector<std::string> got;
    std::vector<int> checks;
    testing::internal::CaptureStdout();
    // The loop is written out instead of calling frames() because the check count has to be
    // sampled after every frame. The cap of 40 plays the same part as the limit there.
    while (!run.quit && got.size() < 40) {
        got.push_back(run.frame());
        checks.push_back(run.script.checks);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, want);
    EXPECT_EQ(checks, checks_after);
    EXPECT_TRUE(run.quit);
    EXPECT_EQ(run.script.failed, 0);
}

// Several lines lean on defaults: a single wheel number is vertical, a missing y is 0, and a
// missing button is left. The two bytes C3 A9 are UTF-8 for one character, code point 233, so type
// queues characters and not bytes. In the last line F5 is dropped for its capital, leaving Ctrl
// alone.
TEST(AnimScriptEvents, KeysWheelTextAndButtons) {
    ScriptRun run(
        "key ctrl+z\n"
        "keydown shift\n"
        "wait 3\n"
        "keyup shift\n"
        "wheel -2.5\n"
        "type h\xC3\xA9\n"
        "dclick 5\n"
        "down 7 8 right\n"
        "up right\n"
        "press middle\n"
        "press-release\n"
        "key F5+ctrl+\n");
    // The second click of the dclick starts with an empty frame because its move to (5, 0) changes
    // nothing and ImGui filters it out. No "up2" follows "down2": press leaves its button held,
    // whereas press-release lets go on the next frame.
    std::vector<std::string> want = {
        "pos 0,0 ModCtrl+ Z+", "Z- ModCtrl-",   // released the last first, on the next frame
        "ModShift+", "", "", "",        // held through the wait of three frames
        "ModShift-",
        "wheel 0,-2.5",
        "char 104 char 233",
        "", "pos 5,0", "down0", "up0", "", "down0", "up0",  // dclick: two clicks at (5, 0)
        "pos 7,8", "down1", "up1",
        "down2", "down0", "up0",
        "ModCtrl+", "ModCtrl-",
        "",                             // the end
    };
    EXPECT_EQ(run.frames(), want);
    EXPECT_TRUE(run.quit);
}

// A path with spaces reaches the app as one string. Command errors raise failed but not checks,
// which counts expects, so the totals at the end are 2 and 0.
TEST(AnimScriptEvents, DropsShotsAndQuit) {
    ScriptRun run("drop some file.png\nshot out dir/a.png\nshot\nquit\nexpect anims 5\n");
    EXPECT_EQ(run.frame(), "pos 0,0");
    EXPECT_EQ(run.app.dropped, std::vector<std::string>{"some file.png"});
    run.frame();
    EXPECT_EQ(run.shot, "out dir/a.png");
    testing::internal::CaptureStdout();
    run.frame();
    run.script.shot_failed("cannot write a.png");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "FAIL  script line 3: unknown command shot\n"
              "FAIL  script line 2: shot: cannot write a.png\n");
    EXPECT_TRUE(run.shot.empty());
    EXPECT_FALSE(run.quit);
    run.frame();
    EXPECT_TRUE(run.quit);  // the expect after quit never runs
    EXPECT_EQ(run.script.checks, 0);
    EXPECT_EQ(run.script.failed, 2);
}

// A script without steps still runs one frame, which places the mouse at 0,0 and sets quit at
// once.
TEST(AnimScriptEvents, EmptyScriptEndsOnTheFirstFrame) {
    ScriptRun run("# nothing\n\n");
    EXPECT_EQ(run.frames(), std::vector<std::string>{"pos 0,0"});
    EXPECT_EQ(run.script.checks, 0);
    EXPECT_EQ(run.script.failed, 0);
}

// Each expect prints what it wanted and what it got. Words are rejoined with single spaces, so
// "walk  cycle" matches "walk cycle"; the tool name matches despite the capital in "Eyedropper";
// and for status the beginning of the text is enough. An indexed check such as ticks takes the cel
// and then the value, and an index out of range reads as -1.
TEST(AnimScriptChecks, ValuesAndOutputLines) {
    ScriptRun run(
        "expect anims 1\n"
        "expect anim walk  cycle\n"
        "expect tool eyedropper\n"
        "expect status Saved\n"
        "expect cels\n"
        "expect ticks 1\n"
        "expect ticks 1 5\n"
        "expect ticks 9 -1\n"
        "expect cel 0\n"
        "expect points -1\n"
        "expect boxes 1\n"
        "expect tracks 1\n"
        "expect dirs 1\n"
        "expect dir 0\n"
        "expect modified 0\n"
        "expect playing 0\n"
        "expect images 0\n"
        "expect dirty 0\n"
        "expect tab 0\n"
        "expect colour 3\n"
        "expect\n");
    Project p;
    Animation a = make_animation("walk cycle", "");
    Cel c;
    c.ticks = 5;
    c.boxes.push_back(Box{"hit", 0, 0, 2, 2});
    // Two cels, of which only the second has 5 ticks and a box, so a check that read the wrong cel
    // would show.
    a.cels[0][0] = {Cel{}, c};
    p.animations.push_back(a);
    run.app.reset_document(p, "");
    run.app.tool = Tool::eyedropper;
    run.app.status = "Saved walk.kyxanim";
    // The selection comes after reset_document because cel 1 exists only in the new document. It
    // is what makes "expect cel 0" fail with 1 and "expect boxes 1" pass.
    run.app.select_cel(1, false, false);
    testing::internal::CaptureStdout();
    // One expect took one frame in the drag test, so these 21 lines fit in the default limit of
    // 40; a much longer list would need a higher one.
    run.frames();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ok    script line 1: expect anims 1 (got 1)\n"
              "ok    script line 2: expect anim walk cycle (got walk cycle)\n"
              "ok    script line 3: expect tool eyedropper (got Eyedropper)\n"
              "ok    script line 4: expect status Saved (got Saved walk.kyxanim)\n"
              "FAIL  script line 5: expect cels (got 2)\n"
              "FAIL  script line 6: expect ticks 1 (got (unknown check))\n"
              "ok    script line 7: expect ticks 1 5 (got 5)\n"
              "ok    script line 8: expect ticks 9 -1 (got -1)\n"
              "FAIL  script line 9: expect cel 0 (got 1)\n"
              "FAIL  script line 10: expect points -1 (got 0)\n"
              "ok    script line 11: expect boxes 1 (got 1)\n"
              "ok    script line 12: expect tracks 1 (got 1)\n"
              "ok    script line 13: expect dirs 1 (got 1)\n"
              "ok    script line 14: expect dir 0 (got 0)\n"
              "ok    script line 15: expect modified 0 (got 0)\n"
              "ok    script line 16: expect playing 0 (got 0)\n"
              "ok    script line 17: expect images 0 (got 0)\n"
              "ok    script line 18: expect dirty 0 (got 0)\n"
              "ok    script line 19: expect tab 0 (got 0)\n"
              "FAIL  script line 20: expect colour 3 (got (unknown check))\n");
    EXPECT_EQ(run.script.checks, 20);
    EXPECT_EQ(run.script.failed, 5);

    // Without an animation the lists and cels report -1 and the name "(none)".
    ScriptRun none("expect cels -1\nexpect points -1\nexpect tracks -1\nexpect dirs -1\nexpect anim (none)\n");
    testing::internal::CaptureStdout();
    // Only the counters matter here, so the captured output is thrown away. The -1 keeps "no
    // animation" apart from an empty list, which reads 0 as in "expect points -1 (got 0)" above.
    none.frames();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(none.script.checks, 5);
    EXPECT_EQ(none.script.failed, 0);
}

// The three copies are one that replaces an existing file, one whose source is missing and one
// whose target folder doesn't exist. A failed copy doesn't stop the script, since the third still
// runs after the second.
TEST(AnimScriptEvents, CopyGoesThroughATemporaryAndFailsOnce) {
    testsupport::TempDir dir;
    testsupport::write_text(dir.file("from.txt"), "payload");
    testsupport::write_text(dir.file("to.txt"), "old");
    ScriptRun run("copy " + dir.file("from.txt") + " > " + dir.file("to.txt") + "\ncopy " + dir.file("none") +
                  " > " + dir.file("x.txt") + "\ncopy " + dir.file("from.txt") + " > " + dir.file("no/such/x") +
                  "\n");
    testing::internal::CaptureStdout();
    run.frames();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testsupport::read_text(dir.file("to.txt")), "payload");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.txt")));
    // Exactly one failure for each bad copy: a step that was retried on later frames would push
    // this above 2.
    EXPECT_EQ(run.script.failed, 2);
    EXPECT_NE(out.find("FAIL  script line 2: copy: cannot read " + dir.file("none")), std::string::npos) << out;
    EXPECT_NE(out.find("FAIL  script line 3: copy: cannot write " + dir.file("no/such/x")), std::string::npos) << out;
    // Nothing but the two files is left in the folder: the temporary was renamed over the target.
    int files = 0;
    // Adds 1 for each regular file directly in the folder. A leftover temporary there would make
    // it 3.
    for (auto const& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}

}  // namespace
