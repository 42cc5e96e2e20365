// The strip of parameter controls along the bottom of the document area: one control per
// shown parameter of the selected tile (or of the active editing tool), the binding table
// that routes each control's signals back to its parameter, the colour pick from the
// viewer, and the slide that moves the strip out of the pointer's way.
//
// A rebuild hands the old widgets to deferred deletion because it is often reached from
// inside a signal of one of them. It never processes events itself: a nested event turn
// inside a control's signal could deliver further signals into half-emptied tables. A
// rebuild that a control's own change asks for is therefore put off to the next turn of
// the event loop; until then the old controls stay bound to the same, still living,
// parameters.

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "desktop_only/ColorChooserWidget.h"
#include "desktop_only/DMColorChoiceWidget.h"
#include "desktop_only/DMFullScreenControl.h"
#include "desktop_only/DMInputBox.h"
#include "desktop_only/DMListChooser.h"
#include "desktop_only/DMSlider.h"
#include "desktop_only/DMStringInputBox.h"
#include "desktop_only/DMToolTipBox.h"
#include "desktop_only/DMToolWidget.h"
#include "desktop_only/DMTrayButton.h"
#include "desktop_only/DialogWindow.h"
#include "desktop_only/MainWindow.h"
#include "desktop_only/ToneCurveWidget.h"
#include "desktop_only/TrayWidget.h"
#include "mods/ImageMod.h"
#include "mods/ModParameter.h"

namespace {

const char* const kCaptionSheet =
    "background-color:transparent;"
    "border-image: url(:/img/control_label_bg.png) 4 4 4 4;"
    "border-top: 4px transparent;"
    "border-bottom: 4px transparent;"
    "border-right: 4px transparent;"
    "border-left: 4px transparent;";

constexpr int kListMaximumHeight = 500;
constexpr int kEditTextButtonStyle = 12;
constexpr int kSwatchRowStyle = 11;
constexpr int kHueOnlyColorStyle = 6;

bool isInputBoxStyle(int style)
{
    return style == 3 || style == 4;
}

// Curve styles 8, 9 and 10 are the brightness, saturation and hue editors.
int curveKindOf(int style)
{
    return style >= 8 && style <= 10 ? style - 7 : 0;
}

// What a Float control is given to show. A value read from a file may be NaN, infinite
// or outside its range: the control shows it clamped, and the entry keeps it as it is
// until the user changes it.
float shownFloat(const ImageModVariableDataFloat& f)
{
    float v = f.value;
    if (std::isnan(v))
        v = 0.0f;
    if (std::isinf(v))
        v = v > 0 ? std::max(f.sliderMaximum, f.maximum) : std::min(f.sliderMinimum, f.minimum);
    if (f.clampMinimum && std::isfinite(f.minimum))
        v = std::max(v, f.minimum);
    if (f.clampMaximum && std::isfinite(f.maximum))
        v = std::min(v, f.maximum);
    return std::isfinite(v) ? v : 0.0f;
}

float finiteOr(float v, float fallback)
{
    return std::isfinite(v) ? v : fallback;
}

ColorRGBA shownColor(const ColorRGBA& c)
{
    const auto channel = [](float v) { return std::isnan(v) ? 0.0f : std::min(255.0f, std::max(0.0f, v)); };
    return ColorRGBA(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

int bindingIndexOf(const GrowArray<ControlBinding>& bindings, const QWidget* control)
{
    if (!control)
        return -1;
    for (int32_t i = 0; i < bindings.count; ++i)
        if (bindings.items[i].control == control)
            return i;
    return -1;
}

template <typename T>
void discardAll(GrowArray<T*>& widgets)
{
    for (int32_t i = 0; i < widgets.count; ++i)
        if (widgets.items[i]) {
            widgets.items[i]->hide();
            widgets.items[i]->deleteLater();
        }
    widgets.clear();
}

}  // namespace

// ---- building the strip ----

void MainWindow::rebuildControlPanel(GrowArray<ModParameter*> parameters, ImageMod* mod, DMToolWidget* tool)
{
    // Documents are made before the swatch and the timer exist.
    pickParameter = nullptr;
    if (pickSwatch)
        pickSwatch->hide();
    if (stripAnimationTimer)
        stripAnimationTimer->stop();
    stripOffset = 0;

    discardAll(controlCaptions);
    for (int32_t i = 0; i < controlBindings.count; ++i) {
        controlBindings.items[i].control->hide();
        controlBindings.items[i].control->deleteLater();
    }
    for (int32_t i = 0; i < overlayBindings.count; ++i) {
        overlayBindings.items[i].control->hide();
        overlayBindings.items[i].control->deleteLater();
    }
    controlBindings.clear();
    overlayBindings.clear();
    discardAll(noticeBoxes);
    controlLists = ControlLists();

    for (int32_t index = 0; index < parameters.count; ++index) {
        ModParameter* entry = parameters.items[index];
        if (!entry || !entry->visible)
            continue;
        if (QWidget* control = createParameterControl(*entry)) {
            controlBindings.push({control, mod, entry, index});
            connectParameterControl(control);
        } else {
            createParameterOverlay(*entry, mod, index);
        }
        // Entries with an overlay or without any control still get their notice.
        if (entry->tooltip.length() > 0) {
            auto* box = new DMToolTipBox(this);
            box->setText(GrowString(""), entry->tooltip);
            noticeBoxes.push(box);
        }
    }

    for (int32_t i = 0; i < controlBindings.count; ++i) {
        const ControlBinding& binding = controlBindings.items[i];
        auto* caption = new QLabel(QString::fromUtf8(binding.parameter->caption().c_str()), this);
        if (tool) {
            caption->raise();
            binding.control->raise();
        } else {
            caption->stackUnder(trayArea);
            binding.control->stackUnder(trayArea);
        }
        caption->setVisible(!qobject_cast<DMTrayButton*>(binding.control));
        caption->setStyleSheet(QString::fromUtf8(kCaptionSheet));
        // The sheet's transparent borders name no line style, so they take no room; the
        // text gets the 2 pixels around it that 4-pixel borders less 2 would leave, where
        // margins of -2 would cut its lower half off.
        caption->setContentsMargins(2, 2, 2, 2);
        caption->setAlignment(Qt::AlignCenter);
        caption->adjustSize();
        controlCaptions.push(caption);
    }

    layoutControlStrip(true);
    for (int32_t i = 0; i < controlBindings.count; ++i)
        controlBindings.items[i].control->show();
    update();
}

// The control of one entry, configured while hidden and put in its kind list; null for
// an entry that gets none.
QWidget* MainWindow::createParameterControl(const ModParameter& entry)
{
    const ImageModVariableData* value = entry.value;
    if (!value)
        return nullptr;
    const int style = entry.controlStyle;
    switch (value->type()) {
    case ImageModVariableData::TypeFloat: {
        const auto& f = *static_cast<const ImageModVariableDataFloat*>(value);
        if (isInputBoxStyle(style)) {
            auto* box = new DMInputBox(this);
            controlLists.inputBoxes.push(box);
            box->hide();
            box->setRange(finiteOr(f.sliderMinimum, 0.0f), finiteOr(f.sliderMaximum, 1.0f));
            box->setValueType(style);
            box->setValue(shownFloat(f));
            return box;
        }
        auto* slider = new DMSlider(this);
        controlLists.sliders.push(slider);
        slider->hide();
        const float low = finiteOr(f.sliderMinimum, 0.0f);
        const float high = finiteOr(f.sliderMaximum, 1.0f);
        slider->setRange(low, high);
        slider->setMinimumLimit(f.clampMinimum, finiteOr(f.minimum, low));
        slider->setMaximumLimit(f.clampMaximum, finiteOr(f.maximum, high));
        if (f.useDisplayRange)
            slider->setDisplayRange(finiteOr(f.displayMinimum, low), finiteOr(f.displayMaximum, high));
        else
            slider->setDisplayRange(low, high);
        slider->openEnded = !(f.clampMinimum && f.clampMaximum);
        slider->setValueFormat(style);
        slider->setTickCount(f.tickCount);
        slider->setValue(shownFloat(f));
        return slider;
    }
    case ImageModVariableData::TypeCurve: {
        const auto& c = *static_cast<const ImageModVariableDataCurve*>(value);
        auto* editor = new ToneCurveWidget(this, curveKindOf(style));
        controlLists.curveEditors.push(editor);
        editor->hide();
        editor->setCurve(c.curve);
        if (!c.presets.empty()) {
            std::vector<Curve> curves;
            std::vector<DMString> names;
            for (const CurvePreset& preset : c.presets) {
                curves.push_back(preset.curve);
                names.push_back(DMString(preset.name.c_str()));
            }
            editor->setPresetCurves(curves, names);
        }
        return editor;
    }
    case ImageModVariableData::TypeColor: {
        const auto& c = *static_cast<const ImageModVariableDataColor*>(value);
        auto* chooser = new ColorChooserWidget(this, style == kHueOnlyColorStyle ? 1 : 0);
        controlLists.colorChoosers.push(chooser);
        chooser->hide();
        if (entry.hasHint("resetcolorpickertowhite"))
            chooser->pickerResetColor = ColorRGBA(255.0f, 255.0f, 255.0f, 255.0f);
        chooser->setColor(shownColor(c.color));
        return chooser;
    }
    case ImageModVariableData::TypeButton: {
        auto* button = new DMTrayButton(this);
        controlLists.buttons.push(button);
        button->hide();
        button->setLabel(entry.caption());
        return button;
    }
    case ImageModVariableData::TypeChoice: {
        const auto& c = *static_cast<const ImageModVariableDataChoice*>(value);
        auto* chooser = new DMListChooser(this);
        controlLists.listChoosers.push(chooser);
        chooser->hide();
        DMListChooserList* list = chooser->list();
        if (list) {
            list->maximumHeight = kListMaximumHeight;
            list->measureItems();
        }
        chooser->hoverNotifications = entry.hoverPreview;
        const GrowStringArray options = c.optionGroups.count > 0 ? c.optionGroups.items[0] : GrowStringArray();
        // An index from a file that names no option shows no item; the entry keeps it.
        const int shown = c.selectedIndex >= 0 && c.selectedIndex < options.count ? c.selectedIndex : -1;
        chooser->setItems(options, shown);
        if (list) {
            list->separatorIndex = c.separatorAfter;
            list->measureItems();
        }
        return chooser;
    }
    case ImageModVariableData::TypeMultiChoice: {
        if (style != kSwatchRowStyle)
            return nullptr;
        const auto& m = *static_cast<const ImageModVariableDataMultiChoice*>(value);
        auto* row = new DMColorChoiceWidget(this);
        controlLists.swatchRows.push(row);
        row->hide();
        GrowArray<int> selected;
        for (int32_t i = 0; i < m.selection.count; ++i)
            selected.push(m.selection.items[i]);
        row->setChoices(m.options, selected);
        return row;
    }
    case ImageModVariableData::TypeFile: {
        const auto& f = *static_cast<const ImageModVariableDataFile*>(value);
        auto* box = new DMStringInputBox(this);
        controlLists.stringBoxes.push(box);
        box->hide();
        box->setExtensions(f.extensions);
        box->setString(f.path);
        return box;
    }
    default:
        return nullptr;
    }
}

void MainWindow::connectParameterControl(QWidget* control)
{
    if (auto* slider = qobject_cast<DMSlider*>(control)) {
        connect(slider, &DMSlider::editingStarted, this, &MainWindow::controlAboutToBeAdjusted);
        connect(slider, &DMSlider::sliderChanged, this, &MainWindow::controlAdjusted);
    } else if (auto* box = qobject_cast<DMInputBox*>(control)) {
        connect(box, &DMInputBox::editingStarted, this, &MainWindow::controlAboutToBeAdjusted);
        connect(box, &DMInputBox::sliderChanged, this, &MainWindow::controlAdjusted);
    } else if (auto* editor = qobject_cast<ToneCurveWidget*>(control)) {
        connect(editor, &ToneCurveWidget::curveChanged, this, &MainWindow::controlAdjusted);
        connect(editor, &ToneCurveWidget::editingStarted, this, &MainWindow::controlAboutToBeAdjusted);
    } else if (auto* chooser = qobject_cast<ColorChooserWidget*>(control)) {
        connect(chooser, &ColorChooserWidget::colorChanged, this, &MainWindow::controlAdjusted);
        connect(chooser, &ColorChooserWidget::editingStarted, this, &MainWindow::controlAboutToBeAdjusted);
        connect(chooser, &ColorChooserWidget::pickerRequested, chooser, [this, chooser] { colorPickRequested(chooser); },
                Qt::DirectConnection);
    } else if (auto* button = qobject_cast<DMTrayButton*>(control)) {
        connect(button, &DMTrayButton::buttonPressed, this, &MainWindow::controlAdjusted);
    } else if (auto* list = qobject_cast<DMListChooser*>(control)) {
        connect(list, &DMListChooser::itemAboutToChange, this, &MainWindow::controlAboutToBeAdjusted);
        connect(list, &DMListChooser::itemChanged, this, &MainWindow::controlAdjusted);
        connect(list, &DMListChooser::itemHovered, this, &MainWindow::controlHovered);
        connect(list, &DMListChooser::listToggled, this, &MainWindow::controlHeightChanged);
    } else if (auto* row = qobject_cast<DMColorChoiceWidget*>(control)) {
        connect(row, &DMColorChoiceWidget::selectionChanged, this, &MainWindow::controlAdjusted);
    } else if (auto* strings = qobject_cast<DMStringInputBox*>(control)) {
        connect(strings, &DMStringInputBox::editingStarted, this, &MainWindow::controlAboutToBeAdjusted);
        connect(strings, &DMStringInputBox::stringChanged, this, &MainWindow::controlAdjusted);
    }
}

void MainWindow::refreshControls()
{
    TrayWidget* tray = currentTray();
    const int selected = tray ? tray->singleSelection() : -1;
    ImageMod* mod = selected != -1 ? tray->currentModAt(selected) : nullptr;
    if (mod)
        rebuildControlPanel(mod->parameters, mod, nullptr);
    else
        rebuildControlPanel(GrowArray<ModParameter*>(), nullptr, nullptr);
}

// Several changes of one drag may each ask for a rebuild: one rebuild, on the next turn,
// for whatever the strip shows by then.
void MainWindow::rebuildControlsLater()
{
    if (controlRebuildPending_)
        return;
    controlRebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        controlRebuildPending_ = false;
        if (auto* tool = qobject_cast<DMToolWidget*>(activeTool))
            rebuildControlPanel(tool->parameterList, nullptr, tool);
        else
            refreshControls();
    });
}

// ---- the controls' signals ----

void MainWindow::controlAboutToBeAdjusted(QWidget*)
{
    if (TrayWidget* tray = currentTray())
        tray->pushAdjustUndo();
    updateWindowTitle();
}

void MainWindow::controlAdjusted(QWidget* control)
{
    TrayWidget* tray = currentTray();
    const int overlay = bindingIndexOf(overlayBindings, control);
    if (overlay != -1) {
        const ControlBinding binding = overlayBindings.items[overlay];
        if (binding.mod) {
            binding.mod->parameterChanged(binding.parameterIndex);
            if (tray)
                tray->modAdjusted(binding.mod);
        }
        pushTrayToViewer(true);
        syncControlValues();
        return;
    }

    const int found = bindingIndexOf(controlBindings, control);
    if (found == -1)
        return;
    // By value: the tables may be rebuilt while the "Edit Text" dialog runs.
    const ControlBinding binding = controlBindings.items[found];
    ModParameter* entry = binding.parameter;
    const int tile = tray && binding.mod ? tray->indexInCurrent(binding.mod) : -1;
    if (!entry)
        return;
    if (tile != -1)
        tray->setNodeEnabled(tile, true);

    writeControlValue(control, *entry);

    auto* tool = qobject_cast<DMToolWidget*>(activeTool);
    if (tool)
        tool->parameterAdjusted(entry);
    if (binding.mod) {
        binding.mod->parameterChanged(binding.parameterIndex);
        if (tray)
            tray->modAdjusted(binding.mod);
    }
    pushTrayToViewer(true);

    if (tool && tool->controlsNeedRebuild())
        rebuildControlsLater();
    else if (binding.mod && binding.mod->takeLayoutChanged())
        rebuildControlsLater();
    else
        syncControlValues();
}

// The control's value into its entry; an entry holding another type (or nothing) gets a
// value of the control's type first, so the write cannot fail.
void MainWindow::writeControlValue(QWidget* control, ModParameter& entry)
{
    if (auto* editor = qobject_cast<ToneCurveWidget*>(control)) {
        entry.ensureCurve();
        Curve& curve = entry.asCurve()->curve;
        const bool cyclic = curve.cyclic;
        curve = editor->curve;
        if (curve.cyclic != cyclic) {
            curve.cyclic = cyclic;
            curve.update();
        }
    } else if (auto* box = qobject_cast<DMInputBox*>(control)) {
        const float v = box->value();
        entry.ensureFloat();
        entry.asFloat()->value = v;
    } else if (auto* slider = qobject_cast<DMSlider*>(control)) {
        const float v = slider->value();
        entry.ensureFloat();
        entry.asFloat()->value = v;
    } else if (auto* strings = qobject_cast<DMStringInputBox*>(control)) {
        if (!entry.asFile()) {
            delete entry.value;
            entry.value = new ImageModVariableDataFile(GrowString(""), GrowStringArray());
        }
        entry.asFile()->path = strings->stringValue();
    } else if (auto* chooser = qobject_cast<ColorChooserWidget*>(control)) {
        entry.setColor(chooser->color());
    } else if (auto* list = qobject_cast<DMListChooser*>(control)) {
        const int index = list->currentIndex();
        entry.ensureChoice();
        entry.asChoice()->selectedIndex = index;
        entry.asChoice()->committedIndex = index;
    } else if (auto* row = qobject_cast<DMColorChoiceWidget*>(control)) {
        if (entry.controlStyle == kSwatchRowStyle) {
            GrowArray<int32_t> selection;
            for (int32_t i = 0; i < row->selection.count; ++i)
                selection.push(row->selection.items[i]);
            entry.setMultiChoiceSelection(selection);
        }
    } else if (qobject_cast<DMTrayButton*>(control)) {
        ImageModVariableDataButton* button = entry.asButton();
        if (button && entry.controlStyle == kEditTextButtonStyle)
            editButtonText(*button);
        // Any other button is only a press: nothing is written.
    }
}

// A text-editing button: buttons send no signal before their press, so the undo step is
// taken here, and it stays whether the dialog ends with OK or Cancel.
void MainWindow::editButtonText(ImageModVariableDataButton& button)
{
    if (TrayWidget* tray = currentTray())
        tray->pushAdjustUndo();
    updateWindowTitle();
    DialogWindowTextField dialog(QStringLiteral("Edit Text"), QStringLiteral("Enter Text Here:"), this,
                                 &button.storedText, QStringLiteral("OK"), QStringLiteral("Cancel"));
    // The dialog has no layout and has sized itself to 500 x 300: adjusting its size
    // here would shrink it to its children's corner.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
    syncControlValues();
}

void MainWindow::controlHovered(QWidget* control)
{
    const int found = bindingIndexOf(controlBindings, control);
    if (found == -1)
        return;
    const ControlBinding binding = controlBindings.items[found];
    TrayWidget* tray = currentTray();
    const int tile = tray && binding.mod ? tray->indexInCurrent(binding.mod) : -1;
    if (!binding.parameter || !binding.mod || tile == -1)
        return;
    tray->setNodeEnabled(tile, true);
    ModParameter& entry = *binding.parameter;
    auto* list = qobject_cast<DMListChooser*>(control);
    if (entry.asChoice() && entry.asChoice()->hoverApply && list && list->hoverIndex() >= 0) {
        entry.ensureChoice();
        entry.asChoice()->selectedIndex = list->hoverIndex();
        entry.asChoice()->committedIndex = -1;
    }
    binding.mod->parameterChanged(binding.parameterIndex);
    tray->modAdjusted(binding.mod);
    pushTrayToViewer(false);
    syncControlValues();
}

void MainWindow::syncControlValues()
{
    for (int32_t i = 0; i < overlayBindings.count; ++i) {
        QWidget* overlay = overlayBindings.items[i].control;
        if (auto* control = qobject_cast<DMFullScreenControl*>(overlay))
            control->syncFromParameter();
        else
            overlay->update();
    }

    for (int32_t i = 0; i < controlBindings.count; ++i) {
        const ControlBinding& binding = controlBindings.items[i];
        const ModParameter* entry = binding.parameter;
        if (!entry || !entry->value)
            continue;
        QWidget* control = binding.control;
        if (const ImageModVariableDataFloat* f = entry->asFloat()) {
            const float shown = shownFloat(*f);
            if (auto* box = qobject_cast<DMInputBox*>(control)) {
                if (box->value() != shown)
                    box->setValue(shown);
            } else if (auto* slider = qobject_cast<DMSlider*>(control)) {
                if (slider->value() != shown)
                    slider->setValue(shown);
            }
        } else if (const ImageModVariableDataCurve* c = entry->asCurve()) {
            if (auto* editor = qobject_cast<ToneCurveWidget*>(control))
                if (editor->curve != c->curve)
                    editor->setCurve(c->curve);
        } else if (const ImageModVariableDataChoice* choice = entry->asChoice()) {
            if (auto* list = qobject_cast<DMListChooser*>(control))
                if (choice->selectedIndex != list->currentIndex() && choice->selectedIndex != list->hoverIndex())
                    list->setCurrentIndex(choice->selectedIndex);
        }
    }

    int next = 0;
    for (int32_t i = 0; i < controlBindings.count && next < noticeBoxes.count; ++i) {
        const ModParameter* entry = controlBindings.items[i].parameter;
        if (entry && entry->tooltip.length() > 0)
            static_cast<DMToolTipBox*>(noticeBoxes.items[next++])->setText(GrowString(""), entry->tooltip);
    }
}

void MainWindow::controlHeightChanged(QWidget*)
{
    updateStripLines();
}

// ---- the colour pick ----

void MainWindow::colorPickRequested(QWidget* chooser)
{
    const int found = bindingIndexOf(controlBindings, chooser);
    if (found != -1)
        pickParameter = controlBindings.items[found].parameter;
}

// A left press on the swatch: the sampled colour goes into the waiting entry as one undo
// step; without a sample the pick ends and nothing changes.
bool MainWindow::finishColorPick()
{
    ModParameter* entry = pickParameter;
    if (!entry)
        return false;
    if (pointerSample.valid) {
        if (TrayWidget* tray = currentTray())
            tray->pushAdjustUndo();
        updateWindowTitle();
        entry->setColor(ColorRGBA(pointerSample.red, pointerSample.green, pointerSample.blue, 255.0f));
        refreshControls();
        pushTrayToViewer(false);
    }
    pickParameter = nullptr;
    pickSwatch->hide();
    return true;
}

// ---- the strip's slide ----

void MainWindow::nodeControlAnimationTimerFired()
{
    stripOffset += float(stripAnimationStep);
    if (stripAnimationStep == 0)
        stripAnimationStep = 1;
    const int areaBottom = documentArea->y() + documentArea->height() - 1;
    bool ended = false;
    const bool down = stripAnimationStep > 0;
    if (down) {
        const float lowest = float(areaBottom - stripHideLine);
        if (stripOffset > lowest) {
            stripOffset = lowest;
            stripAnimationTimer->stop();
            ended = true;
        }
    } else if (stripOffset <= 0) {
        stripOffset = 0;
        stripAnimationTimer->stop();
        ended = true;
    }
    layoutControlStrip(false);
    if (ended)
        followPointerAfterSlide(down);
}
