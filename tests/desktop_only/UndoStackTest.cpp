// The undo history: pushes, undo and redo, the limit of 100, groups and the hand-over of a
// tool's steps, driven by steps that write what happens to them into a log.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_only/URcombinedCommands.h"
#include "desktop_only/UndoStack.h"

namespace {

// "r3" recorded, "u3" undone, "R3" redone, "d3" deleted; steps are numbered from 1.
struct StepLog {
    std::vector<std::string> entries;
    std::string text() const
    {
        std::string all;
        for (const std::string& e : entries)
            all += (all.empty() ? "" : " ") + e;
        return all;
    }
};

class LoggedStep : public UndoCommand {
public:
    LoggedStep(StepLog& log, int id, bool recordAnswer, bool undoAnswer)
        : log(log), id(std::to_string(id)), recordAnswer(recordAnswer), undoAnswer(undoAnswer)
    {
    }
    ~LoggedStep() override { log.entries.push_back("d" + id); }
    bool record() override
    {
        log.entries.push_back("r" + id);
        return recordAnswer;
    }
    bool undo() override
    {
        log.entries.push_back("u" + id);
        return undoAnswer;
    }
    bool redo() override
    {
        log.entries.push_back("R" + id);
        return undoAnswer;
    }

private:
    StepLog& log;
    std::string id;
    bool recordAnswer;
    bool undoAnswer;
};

// p push, f push a step that records nothing, x push a step that no longer applies,
// u undo, r redo, b begin a group, e end it.
void play(UndoStack& stack, StepLog& log, const std::string& script)
{
    int next = 1;
    for (char op : script) {
        switch (op) {
        case 'p': stack.push(new LoggedStep(log, next++, true, true)); break;
        case 'f': stack.push(new LoggedStep(log, next++, false, true)); break;
        case 'x': stack.push(new LoggedStep(log, next++, true, false)); break;
        case 'u': stack.undo(); break;
        case 'r': stack.redo(); break;
        case 'b': stack.beginGroup(); break;
        case 'e': stack.endGroup(); break;
        default: FAIL() << "unknown step " << op;
        }
    }
}

struct HistoryCase {
    const char* what;
    const char* script;
    const char* log;
    int undoCount;
    int redoCount;
};

const HistoryCase kHistoryCases[] = {
    {"empty lists do nothing", "urur", "", 0, 0},
    {"push, undo, redo", "pur", "r1 u1 R1", 1, 0},
    {"push, undo, push empties the redo list", "pup", "r1 u1 d1 r2", 1, 0},
    {"a step that records nothing is not kept", "fu", "r1 d1", 0, 0},
    {"a step that no longer applies is dropped", "xu", "r1 u1 d1", 0, 0},
    {"a stale redo is dropped too", "pxur", "r1 r2 u2 d2", 1, 0},
    {"redo keeps the rest of the redo list", "ppuur", "r1 r2 u2 u1 R1", 1, 1},
    {"a group undoes newest first and redoes in push order", "bppeur", "r1 r2 u2 u1 R1 R2", 1, 0},
    {"an empty group is one step that does nothing", "beur", "", 1, 0},
    {"an empty group can be undone", "beu", "", 0, 1},
    {"nested groups close into one step", "bpbpeeu", "r1 r2 u2 u1", 0, 1},
    {"only the outermost end makes the step", "bpbpe", "r1 r2", 0, 0},
    {"inside a group a step that records nothing stays", "bfeu", "r1 u1", 0, 1},
    {"closing a group clears the redo list", "pubpe", "r1 u1 r2 d1", 1, 0},
    {"an end without a begin does nothing", "eep", "r1", 1, 0},
    {"steps after a group are steps of their own", "bpepuu", "r1 r2 u2 u1", 0, 2},
};

class UndoHistory : public testing::TestWithParam<HistoryCase> {};

TEST_P(UndoHistory, PlaysTheScript)
{
    const HistoryCase& c = GetParam();
    StepLog log;
    {
        UndoStack stack;
        play(stack, log, c.script);
        EXPECT_EQ(log.text(), c.log) << c.what;
        EXPECT_EQ(stack.undoCount(), c.undoCount) << c.what;
        EXPECT_EQ(stack.redoCount(), c.redoCount) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, UndoHistory, testing::ValuesIn(kHistoryCases));

TEST(UndoStack, TheHundredAndFirstPushDeletesTheOldestStep)
{
    StepLog log;
    UndoStack stack;
    for (int i = 1; i <= 101; ++i)
        stack.push(new LoggedStep(log, i, true, true));
    EXPECT_EQ(stack.undoCount(), 100);
    ASSERT_EQ(log.entries.back(), "d1");  // recorded first, then the oldest makes room
    EXPECT_EQ(log.entries[log.entries.size() - 2], "r101");

    log.entries.clear();
    for (int i = 0; i < 101; ++i)
        stack.undo();
    EXPECT_EQ(log.entries.front(), "u101");
    EXPECT_EQ(log.entries.back(), "u2");
    EXPECT_EQ(log.entries.size(), 100u);
    EXPECT_EQ(stack.redoCount(), 100);
}

TEST(UndoStack, DeletingTheStackDeletesBothListsAndTheOpenGroup)
{
    StepLog log;
    {
        UndoStack stack;
        play(stack, log, "ppubp");
    }
    // 1 kept for undo, 2 undone, 3 in the open group.
    EXPECT_EQ(log.text(), "r1 r2 u2 r3 d1 d2 d3");
}

TEST(UndoStack, MoveIntoClearsTheTargetsRedoListAndTrimsToTheLimit)
{
    StepLog trayLog, toolLog;
    UndoStack tray;
    for (int i = 1; i <= 99; ++i)
        tray.push(new LoggedStep(trayLog, i, true, true));
    tray.undo();  // 98 to undo, step 99 to redo

    UndoStack tool;
    play(tool, toolLog, "ppppu");  // three strokes to undo, the fourth to redo

    trayLog.entries.clear();
    tool.moveInto(tray);
    EXPECT_EQ(tool.undoCount(), 0);
    EXPECT_EQ(tool.redoCount(), 0);
    EXPECT_EQ(tray.undoCount(), 100);  // 98 + 3, the tray's oldest step trimmed
    EXPECT_EQ(tray.redoCount(), 1);    // the tool's undone stroke
    EXPECT_EQ(trayLog.text(), "d99 d1");

    toolLog.entries.clear();
    trayLog.entries.clear();
    tray.redo();  // full again: redo appends through the limit
    EXPECT_EQ(toolLog.text(), "R4");
    EXPECT_EQ(trayLog.text(), "d2");
}

TEST(UndoStack, MoveIntoHandsTheToolsStepsOverInOrder)
{
    StepLog trayLog, toolLog;
    UndoStack tray;
    play(tray, trayLog, "ppu");  // tray: 1 to undo, 2 to redo
    UndoStack tool;
    play(tool, toolLog, "pppu");  // tool: 1, 2 to undo, 3 to redo

    tool.moveInto(tray);
    EXPECT_EQ(tool.undoCount(), 0);
    EXPECT_EQ(tool.redoCount(), 0);
    EXPECT_EQ(tray.undoCount(), 3);
    EXPECT_EQ(tray.redoCount(), 1);
    EXPECT_EQ(trayLog.text(), "r1 r2 u2 d2");  // the tray's redo step no longer follows

    toolLog.entries.clear();
    trayLog.entries.clear();
    tray.redo();
    tray.undo();
    tray.undo();
    tray.undo();
    tray.undo();
    EXPECT_EQ(toolLog.text(), "R3 u3 u2 u1");
    EXPECT_EQ(trayLog.text(), "u1");
}

TEST(UndoStack, MoveIntoFromAnEmptyToolKeepsTheTargetsRedoList)
{
    StepLog log;
    UndoStack tray;
    play(tray, log, "ppu");
    UndoStack tool;
    tool.moveInto(tray);
    EXPECT_EQ(tray.undoCount(), 1);
    EXPECT_EQ(tray.redoCount(), 1);
}

TEST(URcombinedCommands, RecordsEveryChildOldestFirstAndAlwaysAnswersTrue)
{
    StepLog log;
    URcombinedCommands group;
    group.add(new LoggedStep(log, 1, false, false));
    group.add(new LoggedStep(log, 2, true, false));
    group.add(nullptr);
    EXPECT_TRUE(group.record());
    EXPECT_TRUE(group.undo());
    EXPECT_TRUE(group.redo());
    EXPECT_EQ(log.text(), "r1 r2 u2 u1 R1 R2");
    EXPECT_EQ(group.commands.count, 2);
}

}  // namespace
