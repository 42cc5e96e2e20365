// The control strip of the selected tile: which control each entry gets, what a change
// writes back and how many undo steps it leaves, hover previews, writing values back
// into the controls, the colour pick, the strip's slide, the strip's layout, values from
// damaged files, and a change that alters the shown entries in the middle of a drag.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "desktop_only/ColorChooserWidget.h"
#include "desktop_only/DMColorChoiceWidget.h"
#include "desktop_only/DMInputBox.h"
#include "desktop_only/DMListChooser.h"
#include "desktop_only/DMPushButton.h"
#include "desktop_only/DMSlider.h"
#include "desktop_only/DMStringInputBox.h"
#include "desktop_only/DMToolTipBox.h"
#include "desktop_only/DMToolWidget.h"
#include "desktop_only/DMTrayButton.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/StyleSheets.h"
#include "desktop_only/ToneCurveWidget.h"
#include "desktop_only/TrayWidget.h"
#include "desktop_only/UndoStack.h"
#include "mods/ImageMod.h"
#include "mods/ModParameter.h"
#include "tests/support/ModalDriver.h"

namespace {

// A mod made of whatever entries a test gives it; it counts its parameterChanged calls
// and, when asked, shows or hides one entry on every change, as effects with dependent
// entries do.
class StripMod : public ImageMod {
public:
    // The default toggles of -1 leaves every entry's visibility alone. A valid index makes each
    // reported change flip that entry, whichever entry was changed.
    explicit StripMod(std::vector<ModParameter> entries, int toggles = -1)
        : ImageMod(GrowString("Strip Mod"), GrowString("Strip Mod")), entries_(std::move(entries)), toggles_(toggles)
    {
        // Reads the member, since the constructor's argument has already been moved from by the
        // time the body runs.
        for (const ModParameter& entry : entries_)
            addParameter(entry);
    }
    // Builds from the entries the mod was first given, so values set later on this object do not
    // carry over, and the new mod starts with an empty list of changes. The toggled index goes
    // along, so a copy behaves the same way.
    ImageMod* createInstance() const override { return new StripMod(entries_, toggles_); }
    void parameterChanged(int32_t index) override
    {
        // Recorded before the flip and without merging duplicates, so tests can check both how
        // many reports came and for which entry.
        changes.push_back(index);
        // Guards against -1 and against an index past the end of the entries.
        if (toggles_ >= 0 && toggles_ < parameters.count) {
            // A flip, not a set: after an odd number of changes the entry's visibility is the
            // opposite of what it was at first, after an even number it is back.
            parameters.items[toggles_]->visible = !parameters.items[toggles_]->visible;
            // Says that the set of shown entries has changed. The drag test further down relies on
            // the strip being rebuilt after this.
            layoutChanged = true;
        }
    }

    // Entry indices in the order the calls arrived. A comparison with {0} therefore means exactly
    // one report, for the first entry.
    std::vector<int> changes;

private:
    std::vector<ModParameter> entries_;
    int toggles_;
};

// Style 15 is the default and gives a slider. Both limits are switched on here; a test that needs
// a one-sided range turns clampMaximum off afterwards.
ModParameter floatEntry(const char* name, float value, float minimum, float maximum, int style = 15)
{
    ModParameter p{GrowString(name)};
    p.setFloat(value, minimum, maximum, true, true);
    p.controlStyle = style;
    return p;
}

// Takes over a freshly allocated value of any kind. Null is accepted too and gives an entry
// without a value, which the table of controls uses for its last row.
ModParameter valueEntry(const char* name, ImageModVariableData* value, int style = 15)
{
    ModParameter p{GrowString(name)};
    // The value the entry was constructed with has to go before its pointer is overwritten, or it
    // would leak.
    delete p.value;
    p.value = value;
    p.controlStyle = style;
    return p;
}

GrowStringArray texts(std::initializer_list<const char*> items)
{
    GrowStringArray out;
    for (const char* t : items)
        out.push(GrowString(t));
    return out;
}

class MainWindowParametersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The window is laid out but not shown. Tests that paint controls or ask whether a list is
        // visible call show() themselves.
        window = std::make_unique<MainWindow>(nullptr, baseStyleSheet());
        // The fixed menu bar height and window size pin the layout: the width test below expects
        // the document area at exactly (6, 59) with 964 by 639 pixels.
        window->menuBar()->setFixedHeight(25);
        window->resize(1200, 800);
        window->constructionDone = true;
        window->layoutInterface();
    }

    TrayWidget& tray() { return *window->currentTray(); }
    // Tests compare this with a count taken just before the action, because setting up a tile may
    // leave steps of its own.
    int steps() { return tray().undoStack()->undoCount(); }

    // Puts the mod into the tray, selects its tile and builds the strip for it; answers
    // the tray's own copy.
    StripMod* select(StripMod* mod)
    {
        // The tray keeps its own copy, so the mod passed in is deleted here and callers must use
        // the returned pointer. The cast holds because createInstance makes a StripMod.
        const int index = tray().addModToTray(mod, false);
        delete mod;
        tray().selectOnly(index);
        // Called directly, so the strip is built for the new tile before this returns.
        window->traySelectionChanged();
        return static_cast<StripMod*>(tray().currentModAt(index));
    }

    // Only the given entry, on a mod outside the tray.
    void buildAlone(const ModParameter& entry)
    {
        // Held in a member because the strip's bindings keep pointing at this mod and its entry
        // after the function returns. With no tile involved, a test sees just the one control.
        loose = std::make_unique<StripMod>(std::vector<ModParameter>{entry});
        window->rebuildControlPanel(loose->parameters, loose.get(), nullptr);
    }

    QWidget* control(int i) { return window->controlBindings[i].control; }
    template <typename T>
    T* controlAs(int i)
    {
        // Gives null when the control is of another class, so tests assert the result before using
        // it.
        return qobject_cast<T*>(control(i));
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<StripMod> loose;
};

// A drag of the slider's handle: one press, the moves, one release.
void dragSlider(DMSlider* slider, std::initializer_list<int> xs)
{
    // A change reported during the drag can rebuild the strip and delete this very slider, so each
    // use after the first move has to check that it still exists.
    QPointer<DMSlider> alive(slider);
    const int y = slider->height() - 10;
    // The press starts from the handle's current position, so the gesture takes hold of the handle
    // wherever the value has put it.
    const int startX = slider->handlePosition().x() + 8;
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(startX, y));
    for (int x : xs) {
        if (!alive)
            return;
        // A move carries no button of its own; the held left button is passed in the buttons
        // argument, which is what marks the event as part of a drag.
        QMouseEvent move(QEvent::MouseMove, QPoint(x, y), slider->mapToGlobal(QPoint(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
        // The turns of the event loop between the moves of a real drag.
        QCoreApplication::processEvents();
        // processEvents alone leaves deferred deletions queued when no outer event loop is
        // running, so they are sent explicitly. That makes a replaced slider really disappear
        // between two moves.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The release comes at the last move's position, so it does not shift the value again; with no
    // moves it comes where the press was. A slider deleted on the way gets no release.
    if (alive)
        QTest::mouseRelease(alive, Qt::LeftButton, Qt::NoModifier, QPoint(xs.size() ? *(xs.end() - 1) : startX, y));
}

}  // namespace

TEST_F(MainWindowParametersTest, EachValueTypeAndStyleGetsItsControlAndEveryTooltipItsNotice)
{
    Curve identity(0);
    const struct Row {
        const char* what;
        // A function rather than a finished entry, so each row allocates its value only when its
        // turn comes.
        std::function<ModParameter()> entry;
        const char* control;  // class name, or null for none
        // A pointer to member names the list in which the control must be filed, so one loop can
        // check all the kinds.
        GrowArray<QWidget*> ControlLists::*list;
    } rows[] = {
        {"float style 3", [] { return floatEntry("Count", 2, 0, 10, 3); }, "DMInputBox", &ControlLists::inputBoxes},
        {"float style 4", [] { return floatEntry("Fine", 0.5f, 0, 1, 4); }, "DMInputBox", &ControlLists::inputBoxes},
        {"float style 1", [] { return floatEntry("Amount", 5, 0, 10, 1); }, "DMSlider", &ControlLists::sliders},
        {"float default style", [] { return floatEntry("Amount", 5, 0, 10); }, "DMSlider", &ControlLists::sliders},
        {"curve", [&] { return valueEntry("Curve", new ImageModVariableDataCurve(identity)); }, "ToneCurveWidget",
         &ControlLists::curveEditors},
        {"hue curve", [&] { return valueEntry("Hue", new ImageModVariableDataCurve(identity), 10); },
         "ToneCurveWidget", &ControlLists::curveEditors},
        {"colour", [] { return valueEntry("Color", new ImageModVariableDataColor(ColorRGBA(1, 2, 3, 255))); },
         "ColorChooserWidget", &ControlLists::colorChoosers},
        {"button", [] { return valueEntry("Reset", new ImageModVariableDataButton(1)); }, "DMTrayButton",
         &ControlLists::buttons},
        {"choice", [] { return valueEntry("Mode", new ImageModVariableDataChoice(texts({"A", "B"}), 1)); },
         "DMListChooser", &ControlLists::listChoosers},
        {"multichoice style 11",
         [] { return valueEntry("Colors", new ImageModVariableDataMultiChoice(texts({"255 0 0", "0 0 255"}), 1), 11); },
         "DMColorChoiceWidget", &ControlLists::swatchRows},
        {"multichoice other style",
         [] { return valueEntry("Colors", new ImageModVariableDataMultiChoice(texts({"255 0 0"}), 0), 0); }, nullptr,
         nullptr},
        {"file", [] { return valueEntry("File", new ImageModVariableDataFile(GrowString("a.png"), texts({"png"}))); },
         "DMStringInputBox", &ControlLists::stringBoxes},
        {"pixel", [] { return valueEntry("Where", new ImageModVariableDataPixel(0.5f, 0.5f, false, false)); },
         nullptr, nullptr},
        {"boundary", [] { return valueEntry("Area", new ImageModVariableDataBoundary(0, 1, 0, 1)); }, nullptr,
         nullptr},
        {"tag of another mod", [] { return valueEntry("Mask", new ImageModVariableDataTag(GrowString("x"))); },
         nullptr, nullptr},
        {"no value", [] { return valueEntry("Nothing", nullptr); }, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ModParameter entry = row.entry();
        // Rows without a control get a tooltip too: the check at the end of the loop expects a
        // notice box for them all the same.
        entry.tooltip = GrowString("Help for ") + entry.name;
        buildAlone(entry);
        const ControlLists& lists = window->controlLists;
        if (!row.control) {
            EXPECT_EQ(window->controlBindings.count, 0);
            EXPECT_EQ(lists.total(), 0);
            EXPECT_EQ(window->controlCaptions.count, 0);
        } else {
            ASSERT_EQ(window->controlBindings.count, 1);
            // Compares the exact class name; qobject_cast would also accept a subclass.
            EXPECT_STREQ(control(0)->metaObject()->className(), row.control);
            EXPECT_EQ(lists.total(), 1);
            // Together with the total of 1 above, this shows that the control is in its own list
            // and in no other.
            ASSERT_EQ((lists.*row.list).count, 1);
            EXPECT_EQ((lists.*row.list)[0], control(0));
            EXPECT_EQ(window->controlBindings[0].parameter, loose->parameters[0]);
            EXPECT_EQ(window->controlBindings[0].parameterIndex, 0);
            EXPECT_EQ(window->controlBindings[0].mod, loose.get());
            EXPECT_TRUE(control(0)->isVisible() || window->isHidden());
            // This is the check that counts: isVisible() stays false while the window is not
            // shown, whereas isHidden() tells whether the control itself was hidden.
            EXPECT_FALSE(control(0)->isHidden());
            ASSERT_EQ(window->controlCaptions.count, 1);
            EXPECT_EQ(window->controlCaptions[0]->text().toStdString(), entry.name.c_str());
            // A button shows its text itself.
            EXPECT_EQ(window->controlCaptions[0]->isHidden(), std::string(row.control) == "DMTrayButton");
        }
        // Exactly one although earlier rows had notices as well, so a rebuild must drop the old
        // boxes.
        ASSERT_EQ(window->noticeBoxes.count, 1);
        EXPECT_EQ(static_cast<DMToolTipBox*>(window->noticeBoxes[0])->body(), entry.tooltip);
    }

    // Hidden entries get nothing, not even a notice; the index counts them all the same.
    ModParameter hidden = floatEntry("Hidden", 1, 0, 2);
    hidden.visible = false;
    hidden.tooltip = GrowString("never shown");
    ModParameter shown = floatEntry("Shown", 1, 0, 2);
    loose = std::make_unique<StripMod>(std::vector<ModParameter>{hidden, shown});
    window->rebuildControlPanel(loose->parameters, loose.get(), nullptr);
    ASSERT_EQ(window->controlBindings.count, 1);
    EXPECT_EQ(window->controlBindings[0].parameterIndex, 1);
    EXPECT_EQ(window->noticeBoxes.count, 0);
}

TEST_F(MainWindowParametersTest, ControlsAreConfiguredFromTheirEntries)
{
    ModParameter oneSided = floatEntry("Amount", 30, 0, 100);
    // With the minimum still limited and the maximum free, the slider has to be open-ended even
    // though the entry still carries 100 as its maximum.
    oneSided.asFloat()->clampMaximum = false;
    ModParameter mapped = floatEntry("Mapped", 0.5f, 0, 1);
    // The entry keeps its own range of 0 to 1 while the slider's labels run from -100 to 100. The
    // two ranges must not be mixed up when a value is written back.
    mapped.asFloat()->useDisplayRange = true;
    mapped.asFloat()->displayMinimum = -100;
    mapped.asFloat()->displayMaximum = 100;
    ModParameter box = floatEntry("Count", 7, 0, 10, 3);
    // Item 2 is selected and a separator is set at 1; both are checked on the chooser and its list
    // below.
    auto* choice = new ImageModVariableDataChoice(texts({"One", "Two", "Three"}), 2, 1);
    ModParameter list = valueEntry("Mode", choice);
    list.hoverPreview = false;
    ModParameter white = valueEntry("Tint", new ImageModVariableDataColor(ColorRGBA(10, 20, 30, 255)), 6);
    // With this hint the picker resets to opaque white instead of the entry's own colour of 10,
    // 20, 30.
    white.hints.push(GrowString("resetcolorpickertowhite"));
    auto* curve = new ImageModVariableDataCurve(Curve(0));
    curve->addPointPresets();
    ModParameter curves = valueEntry("Curve", curve, 9);
    ModParameter button = valueEntry("Press", new ImageModVariableDataButton(3));
    // The alias replaces the name both in the caption and on the button itself.
    button.setAlias(GrowString("Press Me"));

    loose = std::make_unique<StripMod>(std::vector<ModParameter>{oneSided, mapped, box, list, white, curves, button});
    window->rebuildControlPanel(loose->parameters, loose.get(), nullptr);
    ASSERT_EQ(window->controlBindings.count, 7);

    auto* slider = controlAs<DMSlider>(0);
    ASSERT_TRUE(slider);
    EXPECT_TRUE(slider->openEnded) << "only one limit is set";
    EXPECT_FLOAT_EQ(slider->value(), 30);
    auto* mappedSlider = controlAs<DMSlider>(1);
    ASSERT_TRUE(mappedSlider);
    EXPECT_FALSE(mappedSlider->openEnded);
    EXPECT_FLOAT_EQ(mappedSlider->displayMinimum(), -100);
    EXPECT_FLOAT_EQ(mappedSlider->displayMaximum(), 100);
    auto* input = controlAs<DMInputBox>(2);
    ASSERT_TRUE(input);
    EXPECT_FLOAT_EQ(input->value(), 7);
    EXPECT_FLOAT_EQ(input->stepFactor(), 1) << "style 3 is whole numbers";
    auto* chooser = controlAs<DMListChooser>(3);
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->currentIndex(), 2);
    EXPECT_FALSE(chooser->hoverNotifications);
    ASSERT_TRUE(chooser->list());
    EXPECT_EQ(chooser->list()->maximumHeight, 500);
    EXPECT_EQ(chooser->list()->separatorIndex, 1);
    auto* colour = controlAs<ColorChooserWidget>(4);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->mode(), 1) << "style 6 is hue only";
    EXPECT_FLOAT_EQ(colour->pickerResetColor.r, 255);
    EXPECT_FLOAT_EQ(colour->pickerResetColor.a, 255);
    auto* editor = controlAs<ToneCurveWidget>(5);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->kind(), 2) << "style 9 is the saturation editor";
    auto* press = controlAs<DMTrayButton>(6);
    ASSERT_TRUE(press);
    EXPECT_EQ(window->controlCaptions[6]->text(), QStringLiteral("Press Me"));
    // The caption is made but hidden, which keeps captions and bindings in step: index 6 means the
    // same entry in both arrays.
    EXPECT_TRUE(window->controlCaptions[6]->isHidden());
    EXPECT_TRUE(press->text().contains(QStringLiteral("Press Me")));
}

TEST_F(MainWindowParametersTest, ValuesFromDamagedFilesShowClampedAndStayUntilTheUserChangesThem)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Three items allow the indices 0 to 2, so 7 points at nothing.
    auto* badChoice = new ImageModVariableDataChoice(texts({"A", "B", "C"}), 7);
    Curve empty(0);
    // Removes the points a new curve comes with, leaving one with nothing to draw or to take hold
    // of.
    empty.points.clear();
    const std::vector<ModParameter> entries = {
        floatEntry("NaN", nan, 0, 10),
        floatEntry("Too big", 1e30f, 0, 10),
        floatEntry("Infinite", inf, -5, 5),
        floatEntry("Box NaN", nan, 0, 10, 4),
        valueEntry("Choice", badChoice),
        valueEntry("Empty curve", new ImageModVariableDataCurve(empty)),
        valueEntry("NaN colour", new ImageModVariableDataColor(ColorRGBA(nan, 300, -4, nan))),
    };
    loose = std::make_unique<StripMod>(entries);
    // The strip is painted for real below, so the window is shown first.
    window->show();
    window->rebuildControlPanel(loose->parameters, loose.get(), nullptr);
    ASSERT_EQ(window->controlBindings.count, 7);
    // Grabbing forces a paint, which is where a NaN, an infinite value or an empty curve would
    // cause trouble.
    for (int i = 0; i < window->controlBindings.count; ++i)
        EXPECT_FALSE(control(i)->grab().isNull());  // every control paints

    // NaN falls to the minimum, 1e30 in 0 to 10 becomes 10, and infinity in -5 to 5 becomes 5. A
    // plain comparison with the limits would let NaN through, as every ordered comparison with it
    // is false.
    EXPECT_FLOAT_EQ(controlAs<DMSlider>(0)->value(), 0);
    EXPECT_FLOAT_EQ(controlAs<DMSlider>(1)->value(), 10);
    EXPECT_FLOAT_EQ(controlAs<DMSlider>(2)->value(), 5);
    EXPECT_FLOAT_EQ(controlAs<DMInputBox>(3)->value(), 0);
    // An index out of range shows as no selection rather than as the nearest item.
    EXPECT_EQ(controlAs<DMListChooser>(4)->currentIndex(), -1);

    // The controls now hold clamped values that differ from the entries. Sync must run from entry
    // to control alone; writing back here would alter a loaded file without the user touching it.
    window->syncControlValues();
    // NaN is unequal to itself, so it needs isnan instead of an equality check.
    EXPECT_TRUE(std::isnan(loose->parameters[0]->asFloat()->value));
    EXPECT_EQ(loose->parameters[1]->asFloat()->value, 1e30f);
    EXPECT_TRUE(std::isinf(loose->parameters[2]->asFloat()->value));
    EXPECT_EQ(loose->parameters[4]->asChoice()->selectedIndex, 7);
    EXPECT_EQ(loose->parameters[5]->asCurve()->curve.pointCount(), 0);
    EXPECT_TRUE(std::isnan(loose->parameters[6]->asColor()->color.r));
    // No report either, so showing damaged values does not count as a change.
    EXPECT_TRUE(loose->changes.empty());
}

TEST_F(MainWindowParametersTest, DraggingASliderOfADisabledTileEnablesItWithOneStepPerGesture)
{
    // The dragged entry is the second one, so a report with a wrong or default index of 0 would be
    // noticed.
    StripMod* mod = select(new StripMod({floatEntry("Other", 1, 0, 2), floatEntry("Amount", 0, -100, 100)}));
    ASSERT_TRUE(mod);
    tray().setNodeEnabled(0, false);
    ASSERT_FALSE(mod->enabled);
    ASSERT_EQ(window->controlBindings.count, 2);
    auto* slider = controlAs<DMSlider>(1);
    ASSERT_TRUE(slider);
    const int before = steps();

    // On a range of -100 to 100, three quarters of the width is near 50 and seven eighths near 75.
    // The value must therefore exceed 50 once the second move has been taken.
    dragSlider(slider, {slider->width() * 3 / 4, slider->width() * 7 / 8});
    EXPECT_TRUE(mod->enabled);
    EXPECT_GT(mod->parameters[1]->asFloat()->value, 50);
    EXPECT_FLOAT_EQ(mod->parameters[1]->asFloat()->value, slider->value());
    // Two moves change the value twice, yet the undo step belongs to the press-to-release gesture.
    EXPECT_EQ(steps(), before + 1) << "one step for the whole gesture";
    ASSERT_FALSE(mod->changes.empty());
    for (int index : mod->changes)
        EXPECT_EQ(index, 1);
    EXPECT_TRUE(tray().isModified());

    tray().undoStack()->undo();
    // Looked up again through the tray, since an undo may put another mod object in place of the
    // one held in the local pointer.
    EXPECT_FLOAT_EQ(tray().currentModAt(0)->parameters[1]->asFloat()->value, 0);
}

TEST_F(MainWindowParametersTest, AnOverlayChangeLeavesADisabledTileDisabled)
{
    StripMod* mod = select(new StripMod({floatEntry("Amount", 0, 0, 1)}));
    tray().setNodeEnabled(0, false);
    // An overlay stands over the viewer, bound like any control.
    auto* overlay = new QWidget(window->documents[0].viewer);
    // The binding names the control, the mod, the entry and the entry's index. controlAdjusted has
    // to find it in this list, as the overlay is not among the strip's controls.
    window->overlayBindings.push({overlay, mod, mod->parameters[0], 0});
    window->controlAdjusted(overlay);
    EXPECT_FALSE(mod->enabled);
    // The change is still reported once; what differs from a strip control is that the tile is not
    // switched on.
    EXPECT_EQ(mod->changes, std::vector<int>{0});
}

TEST_F(MainWindowParametersTest, ACurveEditKeepsTheEntrysCyclicFlag)
{
    for (const bool cyclic : {true, false}) {
        SCOPED_TRACE(cyclic ? "cyclic entry" : "plain entry");
        Curve curve(0);
        curve.cyclic = cyclic;
        StripMod* mod = select(new StripMod({valueEntry("Hue", new ImageModVariableDataCurve(curve), 10)}));
        auto* editor = controlAs<ToneCurveWidget>(0);
        ASSERT_TRUE(editor);
        // The editor's flag is set to the opposite on purpose. If the whole curve were copied
        // over, the entry would end up with the wrong flag in both rounds.
        editor->curve.cyclic = !cyclic;
        editor->curve.pointAt(0)->y = 0.25f;
        // Points changed by hand need an update() before the curve is used.
        editor->curve.update();
        emit editor->curveChanged(editor);
        const Curve& stored = mod->parameters[0]->asCurve()->curve;
        EXPECT_EQ(stored.cyclic, cyclic);
        // The two flags differ at this moment, so this can hold only because the comparison of
        // curves looks at the points and leaves the flag out.
        EXPECT_TRUE(stored == editor->curve) << "the editor's points are taken";
        // Shows that the edit really arrived, as an untouched curve would also have kept its flag.
        EXPECT_FALSE(stored == Curve(0));
        // Empties the tray so that the second round starts without the first round's tile.
        tray().clearTray(false);
    }
}

TEST_F(MainWindowParametersTest, EditTextLeavesOneStepAndReportsTheChangeWhicheverWayItEnds)
{
    const struct {
        bool accept;
        const char* stored;
    } rows[] = {{true, "new note"}, {false, "old note"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.accept ? "OK" : "Cancel");
        // Style 12 is what turns an ordinary button entry into the text-editing one; the same
        // value type in the default style is covered by the next test.
        StripMod* mod = select(
            new StripMod({valueEntry("Edit", new ImageModVariableDataButton(0, GrowString("old note")), 12)}));
        auto* button = controlAs<DMTrayButton>(0);
        ASSERT_TRUE(button);
        const int before = steps();
        // Must be set up before the press: the press blocks in the modal dialog until this
        // callback closes it.
        testsupport::whenModalShows([&](QWidget* modal) {
            auto* dialog = qobject_cast<DialogWindowTextField*>(modal);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Text"));
            EXPECT_EQ(dialog->label()->text(), QStringLiteral("Enter Text Here:"));
            // Its own size, centred on the primary screen's available area.
            EXPECT_EQ(dialog->size(), QSize(500, 300));
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            // QRect::center() rounds down, so a 500 by 300 window has its centre at 499 / 2 = 249
            // and 299 / 2 = 149 from its corner.
            EXPECT_EQ(dialog->pos(), area.center() - QPoint(249, 149));
            EXPECT_TRUE(dialog->editor()->isVisible());
            // The button keeps 18 pixels from the dialog's lower edge. QRect::bottom() is the last
            // row inside, hence the further 1: 300 - 18 - 1 = 281.
            EXPECT_EQ(dialog->okButton()->geometry().bottom(), 300 - 18 - 1);
            if (row.accept) {
                dialog->editor()->setPlainText(QStringLiteral("new note"));
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        emit button->buttonPressed(button);
        // The step and the report come on Cancel as well, although the stored text is then the
        // same as before.
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(mod->changes, std::vector<int>{0});
        EXPECT_STREQ(mod->parameters[0]->asButton()->storedText.c_str(), row.stored);
        tray().clearTray(false);
    }
}

TEST_F(MainWindowParametersTest, AnOrdinaryButtonPushesNoStepAndOnlyReportsThePress)
{
    StripMod* mod = select(new StripMod({valueEntry("Reset", new ImageModVariableDataButton(5, GrowString("x")))}));
    auto* button = controlAs<DMTrayButton>(0);
    ASSERT_TRUE(button);
    const int before = steps();
    // A real click, so the path from the mouse event to the button's signal is covered too.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(mod->changes, std::vector<int>{0});
    EXPECT_STREQ(mod->parameters[0]->asButton()->storedText.c_str(), "x");
}

TEST_F(MainWindowParametersTest, AHoverPreviewsTheItemAndSyncLeavesTheOpenListAtItsHover)
{
    StripMod* mod = select(new StripMod({valueEntry("Mode", new ImageModVariableDataChoice(texts({"A", "B", "C"}), 0))}));
    auto* chooser = controlAs<DMListChooser>(0);
    ASSERT_TRUE(chooser);
    const int before = steps();
    // Calls the chooser's handler directly, as if the pointer were over the third item, without
    // opening the list.
    chooser->itemHoveredFromList(2);
    ImageModVariableDataChoice* choice = mod->parameters[0]->asChoice();
    EXPECT_EQ(choice->selectedIndex, 2);
    // The preview writes selectedIndex so the effect shows the item, while committedIndex stays at
    // -1 during the hover.
    EXPECT_EQ(choice->committedIndex, -1);
    EXPECT_EQ(steps(), before + 1) << "the first hover of an opening is undoable";
    // The entry says 2 and the chooser still says 0. Sync must tell a preview from a real change,
    // or the chooser would jump along with the pointer.
    EXPECT_EQ(chooser->currentIndex(), 0) << "the hovered item equals the selection: not moved";

    // The effect itself moves the selection elsewhere: sync follows it.
    choice->selectedIndex = 1;
    window->syncControlValues();
    EXPECT_EQ(chooser->currentIndex(), 1);
}

// An open list reaches higher than its chooser: the line that starts the strip's slide
// follows its top while it shows, and comes back when it closes.
TEST_F(MainWindowParametersTest, AnOpenListRaisesTheStripsHideLine)
{
    GrowStringArray many;
    for (int i = 0; i < 12; ++i)
        many.push(GrowString("Item ") + GrowString(i));
    select(new StripMod({valueEntry("Mode", new ImageModVariableDataChoice(many, 0))}));
    // The list's visibility is checked below, and a child of an unshown window does not count as
    // visible.
    window->show();
    auto* chooser = controlAs<DMListChooser>(0);
    ASSERT_TRUE(chooser && chooser->list());
    const int closed = window->stripHideLine;
    // The higher of two lines: 50 pixels above the area's bottom or 50 pixels above the chooser's
    // top. Coordinates grow downwards, so the minimum is the higher one.
    EXPECT_EQ(closed, std::min(window->documentArea->geometry().bottom() - 50, chooser->y() - 50));
    QTest::mousePress(chooser, Qt::LeftButton);
    ASSERT_TRUE(chooser->list()->isVisible());
    // The open list stands on top of the chooser, so its height is taken off as well. Without that
    // the strip could slide away while the pointer is still on the list's upper items.
    EXPECT_EQ(window->stripHideLine, chooser->y() - chooser->list()->height() - 50);
    QTest::mousePress(chooser, Qt::LeftButton);
    EXPECT_FALSE(chooser->list()->isVisible());
    EXPECT_EQ(window->stripHideLine, closed);
}

TEST_F(MainWindowParametersTest, HoveringAModOutsideTheEditedCompoundChangesNothing)
{
    buildAlone(valueEntry("Mode", new ImageModVariableDataChoice(texts({"A", "B", "C"}), 0)));
    auto* chooser = controlAs<DMListChooser>(0);
    ASSERT_TRUE(chooser);
    // The chooser is bound to a mod that is in no tray, so there is no tile to preview on and both
    // the value and the report must stay out.
    chooser->itemHoveredFromList(2);
    EXPECT_EQ(loose->parameters[0]->asChoice()->selectedIndex, 0);
    EXPECT_TRUE(loose->changes.empty());
}

TEST_F(MainWindowParametersTest, SyncWritesTheEffectsOwnValuesAndNoticesBack)
{
    ModParameter note = floatEntry("Amount", 1, 0, 10);
    note.tooltip = GrowString("first");
    StripMod* mod = select(new StripMod({note, valueEntry("Curve", new ImageModVariableDataCurve(Curve(0)))}));
    // Written straight into the entry, as an effect does for itself; no signal tells the strip, so
    // the sync has to find the difference.
    mod->parameters[0]->asFloat()->value = 4;
    mod->parameters[0]->tooltip = GrowString("second");
    mod->parameters[1]->asCurve()->curve.pointAt(0)->y = 0.5f;
    mod->parameters[1]->asCurve()->curve.update();
    window->syncControlValues();
    EXPECT_FLOAT_EQ(controlAs<DMSlider>(0)->value(), 4);
    EXPECT_FLOAT_EQ(controlAs<ToneCurveWidget>(1)->curve.points[0].y, 0.5f);
    // Still one box with the new text: the notice follows the entry without a second one being
    // added.
    ASSERT_EQ(window->noticeBoxes.count, 1);
    EXPECT_STREQ(static_cast<DMToolTipBox*>(window->noticeBoxes[0])->body().c_str(), "second");
}

TEST_F(MainWindowParametersTest, AColourPickWritesTheSampleAsOneStepAndWithoutOneChangesNothing)
{
    StripMod* mod = select(new StripMod({valueEntry("Color", new ImageModVariableDataColor(ColorRGBA(1, 2, 3, 4)))}));
    auto* chooser = controlAs<ColorChooserWidget>(0);
    ASSERT_TRUE(chooser);
    emit chooser->pickerRequested();
    // The pending pick is remembered as a pointer to the entry, not to the chooser.
    ASSERT_EQ(window->pickParameter, mod->parameters[0]);

    // No pixel under the pointer: the pick ends and nothing changes.
    const int before = steps();
    // A default sample is not valid, which stands for a pointer that is over no pixel.
    window->pointerSample = PixelSample();
    // True means that the press was used up by the pick, even though no colour was taken.
    EXPECT_TRUE(window->pickFinished());
    EXPECT_EQ(window->pickParameter, nullptr);
    EXPECT_EQ(steps(), before);
    EXPECT_FLOAT_EQ(mod->parameters[0]->asColor()->color.r, 1);

    // The chooser is fetched again rather than reusing the earlier pointer, in case ending the
    // pick has replaced the strip's controls.
    emit controlAs<ColorChooserWidget>(0)->pickerRequested();
    window->pointerSample.valid = true;
    window->pointerSample.red = 200;
    window->pointerSample.green = 100;
    window->pointerSample.blue = 50;
    window->pointerSample.alpha = 9;
    EXPECT_TRUE(window->pickFinished());
    const ColorRGBA picked = mod->parameters[0]->asColor()->color;
    EXPECT_FLOAT_EQ(picked.r, 200);
    EXPECT_FLOAT_EQ(picked.g, 100);
    EXPECT_FLOAT_EQ(picked.b, 50);
    // The sample's alpha of 9 is not taken over, nor is the entry's old 4: a picked colour is
    // opaque.
    EXPECT_FLOAT_EQ(picked.a, 255);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(window->pickParameter, nullptr);
    EXPECT_TRUE(window->pickSwatch->isHidden());
    EXPECT_FALSE(window->pickFinished()) << "no pick pending: the press is not consumed";
}

TEST_F(MainWindowParametersTest, TheSlideStaysOnTheFirstTickOfAZeroStepThenMovesAPixelATick)
{
    select(new StripMod({floatEntry("Amount", 0, 0, 1)}));
    QWidget* slider = control(0);
    const int top = slider->y();
    window->stripAnimationStep = 0;
    // Started so that isActive() can be observed later. The ticks themselves are direct calls, and
    // no event loop runs in between to add others.
    window->stripAnimationTimer->start(30);
    window->nodeControlAnimationTimerFired();
    // A step of 0 adds nothing on the first tick; the following ticks add 1 each, giving the
    // offsets 0, 1 and 2.
    EXPECT_EQ(window->stripOffset, 0);
    EXPECT_EQ(slider->y(), top);
    window->nodeControlAnimationTimerFired();
    EXPECT_EQ(window->stripOffset, 1);
    window->nodeControlAnimationTimerFired();
    EXPECT_EQ(window->stripOffset, 2);
    EXPECT_EQ(slider->y(), top + 2);
    // Captions slide along with their controls; at rest they start 20 pixels above the area's
    // bottom.
    EXPECT_EQ(window->controlCaptions[0]->y(), window->documentArea->geometry().bottom() - 20 + 2);

    // Down to the hide line's distance from the area's bottom, then it stops there.
    const int lowest = window->documentArea->geometry().bottom() - window->stripHideLine;
    // The offset is already 2, so a step of the full distance overshoots by 2 and has to be cut
    // back to the limit.
    window->stripAnimationStep = lowest;
    window->nodeControlAnimationTimerFired();
    EXPECT_EQ(window->stripOffset, lowest);
    EXPECT_FALSE(window->stripAnimationTimer->isActive());

    // Back up until it is in place again.
    window->stripAnimationStep = -lowest / 2 - 1;
    // The timer stopped itself at the lower end, so it is started again for the way back.
    window->stripAnimationTimer->start(30);
    window->nodeControlAnimationTimerFired();
    EXPECT_TRUE(window->stripAnimationTimer->isActive());
    window->nodeControlAnimationTimerFired();
    EXPECT_EQ(window->stripOffset, 0);
    EXPECT_FALSE(window->stripAnimationTimer->isActive());
    EXPECT_EQ(slider->y(), top);
}

TEST_F(MainWindowParametersTest, ARebuildResetsTheSlideAndCancelsAPendingPick)
{
    StripMod* mod = select(new StripMod({valueEntry("Color", new ImageModVariableDataColor(ColorRGBA(1, 2, 3, 4)))}));
    // Set by hand to imitate a pick and a slide in progress. The pick holds a raw pointer to an
    // entry, which could outlive the entry if a rebuild left it in place.
    window->pickParameter = mod->parameters[0];
    window->stripOffset = 30;
    window->stripAnimationTimer->start(30);
    window->rebuildControlPanel(mod->parameters, mod, nullptr);
    EXPECT_EQ(window->pickParameter, nullptr);
    EXPECT_EQ(window->stripOffset, 0);
    EXPECT_FALSE(window->stripAnimationTimer->isActive());
}

TEST_F(MainWindowParametersTest, ARebuildProcessesNoEventsAndHandsTheOldControlsToDeferredDeletion)
{
    StripMod* mod = select(new StripMod({floatEntry("Amount", 0, 0, 1)}));
    QPointer<QWidget> old = control(0);
    bool ran = false;
    // A timer of zero fires on the next turn of the event loop, which makes it a probe for any
    // turn taken inside the rebuild.
    QTimer::singleShot(0, [&] { ran = true; });
    window->rebuildControlPanel(mod->parameters, mod, nullptr);
    EXPECT_FALSE(ran) << "the rebuild turned the event loop";
    // The rebuild may be started by a signal of the old control, whose code still runs after the
    // handler returns. Hence the control must survive the call and go later.
    EXPECT_TRUE(old) << "deleted at once, inside its own signal it would be gone";
    EXPECT_NE(control(0), old.data());
    // Delivers the deferred deletion by hand, since no event loop is running that would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(old);
}

TEST_F(MainWindowParametersTest, AChangeThatAltersTheShownEntriesDuringADragCannotCrash)
{
    // Every change of "Amount" shows or hides "Extra", so the strip is rebuilt under the drag.
    ModParameter extra = floatEntry("Extra", 1, 0, 2);
    extra.visible = false;
    // The last argument makes each change flip entry 1, which starts hidden.
    StripMod* mod = select(new StripMod({floatEntry("Amount", 0, 0, 100), extra}, 1));
    ASSERT_EQ(window->controlBindings.count, 1);
    auto* slider = controlAs<DMSlider>(0);
    dragSlider(slider, {slider->width() / 2, slider->width() * 5 / 8, slider->width() * 3 / 4});
    // Lets whatever the last change and the release have queued run to its end before the strip is
    // counted.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_FALSE(mod->changes.empty());
    EXPECT_GT(mod->parameters[0]->asFloat()->value, 0);
    // The number of reports in a drag is not fixed, so the expectation is read from the entry:
    // after three changes "Extra" is shown and two controls are due, after four it is hidden and
    // one is.
    const int shown = mod->parameters[1]->visible ? 2 : 1;
    EXPECT_EQ(window->controlBindings.count, shown);
    EXPECT_EQ(window->controlCaptions.count, shown);
    EXPECT_EQ(window->controlLists.total(), shown);
    // The rebuilt strip still drives the tile.
    auto* again = controlAs<DMSlider>(0);
    ASSERT_TRUE(again);
    const size_t changes = mod->changes.size();
    dragSlider(again, {again->width() / 4});
    EXPECT_GT(mod->changes.size(), changes);
}

TEST_F(MainWindowParametersTest, AToolsControlsReachTheToolAndPushAStepForTheSelectedTile)
{
    struct CountingTool : DMToolWidget {
        std::vector<ModParameter*> adjusted;
        void parameterAdjusted(ModParameter* p) override { adjusted.push_back(p); }
    };
    // A tile is selected because the undo step of a tool's change goes onto the tray's stack.
    select(new StripMod({floatEntry("Amount", 0, 0, 1)}));
    CountingTool tool;
    ModParameter straighten = floatEntry("Straighten", 0, -45, 45);
    tool.parameterList.push(&straighten);
    window->activeTool = &tool;
    window->rebuildControlPanel(tool.parameterList, nullptr, &tool);
    ASSERT_EQ(window->controlBindings.count, 1);
    // A tool's entries belong to no mod, so the binding carries none and the change must be passed
    // to the tool instead.
    EXPECT_EQ(window->controlBindings[0].mod, nullptr);
    auto* slider = controlAs<DMSlider>(0);
    const int before = steps();
    // Near the right end of a range from -45 to 45, so the value must come out positive.
    dragSlider(slider, {slider->width() - 30});
    EXPECT_EQ(steps(), before + 1);
    ASSERT_FALSE(tool.adjusted.empty());
    EXPECT_EQ(tool.adjusted.back(), &straighten);
    EXPECT_GT(straighten.asFloat()->value, 0);
    // The tool and its entry are locals of this test. The window has to let go of both, and of the
    // controls bound to them, before they go out of scope.
    window->activeTool = nullptr;
    window->rebuildControlPanel(GrowArray<ModParameter*>(), nullptr, nullptr);
}

TEST_F(MainWindowParametersTest, SignalsOfControlsNoLongerInTheStripAreIgnored)
{
    StripMod* mod = select(new StripMod({floatEntry("Amount", 0, 0, 1)}));
    QPointer<DMSlider> old = controlAs<DMSlider>(0);
    window->rebuildControlPanel(GrowArray<ModParameter*>(), nullptr, nullptr);
    // Still alive after leaving the strip, as its deletion is deferred and no events have run;
    // that is the state in which a late signal can arrive.
    ASSERT_TRUE(old);
    old->setValue(0.75f);
    emit old->sliderChanged(old);
    EXPECT_FLOAT_EQ(mod->parameters[0]->asFloat()->value, 0);
    EXPECT_TRUE(mod->changes.empty());
    QDialog unrelated;
    // A widget that was never bound must be passed over as well; the calls merely have to return.
    window->controlAdjusted(&unrelated);
    window->controlHovered(&unrelated);
}

// The strip centred in a 964-pixel document area with 4-pixel gaps: sliders share what
// is left after the other kinds, at most 600 each; a plain curve editor is at most 250.
TEST_F(MainWindowParametersTest, TheStripSharesTheDocumentAreasWidth)
{
    // The strip leaves 40 pixels at each side: 964 - 80 = 884. Three sliders with two gaps get
    // (884 - 8) / 3 = 292 each, from x = 6 + 40 = 46. Next to a 250-pixel curve editor two sliders
    // get (884 - 8 - 250) / 2 = 313. A single slider stops at 600 and is centred: 6 + (964 - 600)
    // / 2 = 188.
    const struct Row {
        const char* what;
        std::vector<bool> curves;  // per control: a curve editor, else a slider
        std::vector<int> widths;
        std::vector<int> xs;
    } rows[] = {
        {"one slider", {false}, {600}, {188}},
        {"three sliders", {false, false, false}, {292, 292, 292}, {46, 342, 638}},
        {"a curve editor and two sliders", {true, false, false}, {250, 313, 313}, {46, 300, 617}},
    };
    // All the numbers of the table follow from this rectangle, so the test ends here if the layout
    // around it is different.
    ASSERT_EQ(window->documentArea->geometry(), QRect(6, 59, 964, 639));
    // The area's last row is 697, and 20 pixels above it lies 677, where the controls end and the
    // captions begin.
    const int baseline = 59 + 639 - 1 - 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<ModParameter> entries;
        for (bool curve : row.curves)
            entries.push_back(curve ? valueEntry("Curve", new ImageModVariableDataCurve(Curve(0)))
                                    : floatEntry("Amount", 0, 0, 1));
        loose = std::make_unique<StripMod>(entries);
        window->rebuildControlPanel(loose->parameters, loose.get(), nullptr);
        ASSERT_EQ(window->controlBindings.count, int(row.widths.size()));
        for (size_t i = 0; i < row.widths.size(); ++i) {
            SCOPED_TRACE(i);
            QWidget* c = control(int(i));
            EXPECT_EQ(c->width(), row.widths[i]);
            // A curve editor is square, so its height follows its width; a slider is 48 high at
            // any width.
            EXPECT_EQ(c->height(), row.curves[i] ? row.widths[i] : 48);
            EXPECT_EQ(c->x(), row.xs[i]);
            // Controls of different height share their lower edge: a slider starts at y = 629 and
            // a 250-pixel curve editor at 427.
            EXPECT_EQ(c->y() + c->height(), baseline);
            QLabel* caption = window->controlCaptions[int(i)];
            EXPECT_EQ(caption->y(), baseline);
            // Whole: its text and 2 pixels around it.
            const QFontMetrics metrics(caption->font());
            EXPECT_GE(caption->height(), metrics.height() + 4);
            EXPECT_GE(caption->width(), metrics.horizontalAdvance(caption->text()) + 4);
            // With the caption starting at 677 and the area ending after row 697, this leaves it
            // at most 21 pixels of height.
            EXPECT_LE(caption->y() + caption->height(), window->documentArea->geometry().bottom() + 1);
            // Centred under the control in floating point and cut to a whole pixel at the very
            // end: a 41-pixel caption under a slider at 188 of width 600 gives 188 + 300 - 20.5 =
            // 467.5, so 467.
            EXPECT_EQ(caption->x(), int(float(c->x()) + float(c->width()) * 0.5f - float(caption->width()) * 0.5f));
        }
    }
}
