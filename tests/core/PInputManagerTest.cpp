/*
 * Drives the input manager through action files and checks the tables a load fills, the text a
 * save writes and how rebinding moves a key. A line holds action name, label, key text and a
 * numeric flag, split by semicolons. With the flag false the action enters the key table under its
 * scan code; with it true it enters the code table under its number; the action map gets both
 * kinds. SetAction edits the action map, and the key table catches up when the file is saved and
 * loaded again.
 */
#include "core/PInputManager.h"

#include "core/PLog.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{

class PInputManagerTest : public testing::Test
{
protected:
    // Writes the actions file and loads it.
    void Load(const std::string& text)
    {
        folder.WriteFile("Actions.cfg", text);
        // A failed ASSERT leaves only this helper, so the calling test runs on and meets an empty
        // or partly filled map.
        ASSERT_EQ(manager.LoadActions("Actions.cfg"), S_OK);
    }
    std::string SaveAndRead()
    {
        EXPECT_EQ(manager.SaveActions(), S_OK);
        return folder.ReadFile("Actions.cfg");
    }
    const CPKeyBinding& Action(const std::string& name) const
    {
        // at() throws for a missing name, so a test fails there instead of reading a default
        // binding.
        return manager.GetActionMap().at(name);
    }

    // Built before the manager and destroyed after it.
    TempFolder folder;
    CPInputManager manager;
};

} // namespace

TEST_F(PInputManagerTest, KeyLineBindsTheActionAndSavesBackTheSameLine)
{
    const std::string line = "Jump;Jump;Space;false\r\n";
    Load(line);
    EXPECT_EQ(Action("Jump").GetCode(), 57);
    EXPECT_EQ(Action("Jump").GetKeyText(), "Space");
    EXPECT_EQ(Action("Jump").GetLabel(), "Jump");
    EXPECT_FALSE(Action("Jump").IsNumeric());
    EXPECT_EQ(manager.GetKeyBinding(57).GetKeyText(), "Space");
    EXPECT_EQ(manager.GetKeyBinding(57).GetLabel(), "Jump");
    EXPECT_EQ(manager.GetActionList(), std::vector<std::string>{"Jump"});
    EXPECT_EQ(SaveAndRead(), line);
}

TEST_F(PInputManagerTest, NumericLineFillsTheCodeTableAndSavesTheNumber)
{
    const std::string line = "Fire;Shoot;1;true\r\n";
    Load(line);
    const CPKeyBinding& entry = manager.GetCodeBinding(1);
    EXPECT_EQ(entry.GetCode(), 1);
    // The two places store different halves of the line: the code table keeps the action name as
    // its label and no key text, while the action map keeps the label field and the number as
    // text.
    EXPECT_EQ(entry.GetKeyText(), "");
    EXPECT_EQ(entry.GetLabel(), "Fire");
    EXPECT_TRUE(entry.IsValid());
    EXPECT_TRUE(entry.IsNumeric());
    EXPECT_EQ(Action("Fire").GetCode(), 1);
    EXPECT_EQ(Action("Fire").GetKeyText(), "1");
    EXPECT_EQ(Action("Fire").GetLabel(), "Shoot");
    EXPECT_EQ(SaveAndRead(), line);
}

TEST_F(PInputManagerTest, NumbersOutsideTheCodeTableAreSkipped)
{
    // The log is shared between tests, so older reports would spoil the count of two below.
    GetLog().ClearReports();
    // 128 is the first number past the table and 127 the last one accepted. A rejected line adds
    // one report and does not stop the lines after it.
    Load("Low;Low;-1;true\nHigh;High;128;true\nTop;Top;127;true\n");
    EXPECT_EQ(manager.GetActionList(), std::vector<std::string>{"Top"});
    EXPECT_EQ(manager.GetActionMap().count("High"), 0u);
    EXPECT_TRUE(manager.GetCodeBinding(127).IsValid());
    EXPECT_EQ(GetLog().Reports().size(), 2u);
}

TEST_F(PInputManagerTest, ActionListedTwiceIsSavedTwiceWithItsOneBinding)
{
    Load("Turn;Turn;Q;false\nTurn;Turn;W;false\n");
    EXPECT_EQ(manager.GetActionList(), (std::vector<std::string>{"Turn", "Turn"}));
    EXPECT_EQ(manager.GetActionMap().size(), 1u);
    // The list keeps both entries but the map has one binding per name, and the later line wins,
    // so W is written twice and Q is lost.
    EXPECT_EQ(SaveAndRead(), "Turn;Turn;W;false\r\nTurn;Turn;W;false\r\n");
}

TEST_F(PInputManagerTest, MissingFieldsAreEmpty)
{
    Load("Solo\n");
    EXPECT_EQ(Action("Solo").GetKeyText(), "");
    EXPECT_EQ(Action("Solo").GetLabel(), "");
    EXPECT_EQ(Action("Solo").GetCode(), 0);
    // An empty key name matches no scan code, so the code stays 0 and the action still lands in
    // slot 0 of the key table.
    EXPECT_EQ(manager.GetKeyBinding(0).GetLabel(), "Solo");
}

TEST_F(PInputManagerTest, UnreadableFileChangesNothing)
{
    Load("Jump;Jump;Space;false\n");
    // Failure is a negative HRESULT. The old bindings must survive it, so nothing may be cleared
    // before the file has been read.
    EXPECT_LT(manager.LoadActions("Missing.cfg"), 0);
    EXPECT_EQ(Action("Jump").GetCode(), 57);
    EXPECT_EQ(manager.GetKeyBinding(57).GetLabel(), "Jump");
}

TEST_F(PInputManagerTest, LoadingResetsTheKeyTableButNotTheCodeTable)
{
    Load("Jump;Jump;Space;false\nFire;Fire;5;true\n");
    Load("Brake;Brake;B;false\n");
    // Key 57 was bound only by the first file and is gone, while number 5 from that same file
    // stays valid.
    EXPECT_FALSE(manager.GetKeyBinding(57).IsValid());
    EXPECT_TRUE(manager.GetCodeBinding(5).IsValid());
    EXPECT_EQ(manager.GetActionList(), std::vector<std::string>{"Brake"});
}

TEST_F(PInputManagerTest, SetActionTakesTheKeyFromItsHolder)
{
    Load("Jump;Jump;Space;false\nBrake;Brake;B;false\n");
    manager.SetAction("Brake", "Space");
    // A key has one holder in the action map. Jump loses its text and code but keeps its label, so
    // it can still be shown and bound again.
    EXPECT_EQ(Action("Jump").GetKeyText(), "undefined key");
    EXPECT_EQ(Action("Jump").GetCode(), 0);
    EXPECT_EQ(Action("Jump").GetLabel(), "Jump");
    EXPECT_EQ(Action("Brake").GetKeyText(), "Space");
    EXPECT_EQ(Action("Brake").GetCode(), 57);
}

TEST_F(PInputManagerTest, SetActionWithOtherCapitalsFindsNoKey)
{
    Load("Jump;Jump;Space;false\n");
    // Key names match by exact case: "Enter" is known, "enter" is not. The call then changes
    // nothing.
    manager.SetAction("Jump", "enter");
    EXPECT_EQ(Action("Jump").GetKeyText(), "Space");
    EXPECT_EQ(Action("Jump").GetCode(), 57);
}

TEST_F(PInputManagerTest, SetActionOfAnUnknownActionStillFreesTheKey)
{
    Load("Jump;Jump;Space;false\n");
    // The key is taken from Jump even though no action receives it, and the unknown name is not
    // added to the map.
    manager.SetAction("Nobody", "Space");
    EXPECT_EQ(Action("Jump").GetKeyText(), "undefined key");
    EXPECT_EQ(manager.GetActionMap().count("Nobody"), 0u);
}

TEST_F(PInputManagerTest, FieldsHoldingTheSeparatorOrQuotesLoadBackUnchanged)
{
    // A field holding a semicolon or a quote is wrapped in quotes and its inner quotes are
    // doubled, so this label reads as: say "hi".
    Load("\"A;B\";\"say \"\"hi\"\"\";Space;false\n");
    manager.SetAction("A;B", ";");
    const std::string saved = SaveAndRead();
    EXPECT_EQ(saved, "\"A;B\";\"say \"\"hi\"\"\";\";\";false\r\n");
    ASSERT_EQ(manager.LoadActions("Actions.cfg"), S_OK);
    EXPECT_EQ(Action("A;B").GetKeyText(), ";");
    EXPECT_EQ(Action("A;B").GetCode(), 39);
    EXPECT_EQ(Action("A;B").GetLabel(), "say \"hi\"");
    EXPECT_EQ(manager.GetKeyBinding(39).GetLabel(), "A;B");
}

TEST_F(PInputManagerTest, UpdateActionsSavesAndReloads)
{
    Load("Jump;Jump;Space;false\nBrake;Brake;B;false\n");
    manager.SetAction("Brake", "Space");
    // The key table still names the old holder, because SetAction changed only the action map.
    EXPECT_EQ(manager.GetKeyBinding(57).GetLabel(), "Jump");
    ASSERT_EQ(manager.UpdateActions(), S_OK);
    EXPECT_EQ(manager.GetKeyBinding(57).GetLabel(), "Brake");
    EXPECT_EQ(folder.ReadFile("Actions.cfg"),
              "Jump;Jump;undefined key;false\r\nBrake;Brake;Space;false\r\n");
}

TEST(PInputManagerMouseTest, PositionIsTruncatedAndClamped)
{
    CPInputManager manager;
    // Starting at 1 makes the zeros below prove that both values were written.
    int x = 1;
    int y = 1;
    manager.GetMousePosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Truncation goes towards zero, so -3.7 gives -3, where rounding down would give -4.
    manager.SetMousePosition(12.9f, -3.7f);
    manager.GetMousePosition(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -3);
    // Converting NaN or 1e20 straight to int is undefined in C++, so these need results of their
    // own: 0 and the largest int.
    manager.SetMousePosition(std::nanf(""), 1e20f);
    manager.GetMousePosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, std::numeric_limits<int>::max());
}

TEST(PInputManagerSwitchesTest, StartOffAndKeepWhatIsSet)
{
    CPInputManager manager;
    EXPECT_FALSE(manager.AreActionsEnabled());
    EXPECT_FALSE(manager.IsAssigningKey());
    manager.SetActionsEnabled(true);
    manager.SetAssignKey(true);
    EXPECT_TRUE(manager.AreActionsEnabled());
    EXPECT_TRUE(manager.IsAssigningKey());
}
