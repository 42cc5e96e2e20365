/*
 * Turns the difference between the actions' shortcuts and their defaults into text items, and sets
 * the shortcuts again from such items. Both directions share the separator and the portable key
 * text, so a change to what one writes needs the same change in what the other reads. Applying
 * touches just the commands that are named, so the actions should hold their defaults beforehand.
 */
#include "desktop_only/ShortcutOverrides.h"

#include <cstdio>

#include <QAction>

const char* const kShortcutSeparator = "|-!-|";

void setOnlyShortcut(QAction* action, const QKeySequence& keys)
{
    action->setShortcuts(keys.isEmpty() ? QList<QKeySequence>() : QList<QKeySequence>{keys});
}

GrowStringArray shortcutOverrideItems(const std::map<std::string, QAction*>& actions,
                                      const std::map<std::string, QKeySequence>& defaults)
{
    GrowStringArray items;
    for (const auto& [command, action] : actions) {
        const auto found = defaults.find(command);
        if (!action || found == defaults.end())
            continue;
        const QKeySequence keys = action->shortcut();
        if (keys == found->second)
            continue;
        GrowString item(command.c_str());
        if (!keys.isEmpty())
            item = item + kShortcutSeparator + keys.toString(QKeySequence::PortableText).toUtf8().constData();
        items.push(item);
    }
    return items;
}

namespace {

// The keys of an item, or false when the text names no key sequence (a key Qt does not
// know, or nothing at all).
bool readKeys(const std::string& text, QKeySequence& keys)
{
    keys = QKeySequence::fromString(QString::fromUtf8(text.c_str()), QKeySequence::PortableText);
    if (keys.isEmpty())
        return false;
    // A sequence can hold several key presses and each is checked. The modifiers are masked off
    // first, because an unknown key can come combined with them and would then not equal
    // Key_unknown.
    for (int i = 0; i < keys.count(); ++i)
        if ((keys[uint(i)] & ~Qt::KeyboardModifierMask) == Qt::Key_unknown || keys[uint(i)] == 0)
            return false;
    return true;
}

}  // namespace

int applyShortcutOverrides(const GrowStringArray& items, const std::map<std::string, QAction*>& actions)
{
    const std::string separator(kShortcutSeparator);
    int skipped = 0;
    for (int i = 0; i < items.count; ++i) {
        const std::string item(items[i].c_str());
        const size_t cut = item.find(separator);
        // Without a separator cut is npos and substr returns the whole item: a bare command, whose
        // keys stay empty and so clear the shortcut below.
        const std::string command = item.substr(0, cut);
        QKeySequence keys;
        bool usable = !command.empty();
        if (usable && cut != std::string::npos) {
            const std::string keyText = item.substr(cut + separator.size());
            usable = keyText.find(separator) == std::string::npos && readKeys(keyText, keys);
        }
        const auto found = actions.find(command);
        if (!usable || found == actions.end() || !found->second) {
            // Malformed items are reported; an item whose command has no action is counted without
            // a message.
            if (!usable)
                std::printf("skipping the shortcut override \"%s\"\n", item.c_str());
            ++skipped;
            continue;
        }
        setOnlyShortcut(found->second, keys);
    }
    return skipped;
}
