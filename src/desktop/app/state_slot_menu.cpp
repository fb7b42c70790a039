// The state slots' submenu and keys.
#include "app/state_slot_menu.h"

#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProxyStyle>

#include "app/preferences.h"
#include "app/ui_actions.h"
#include "devices/display.h"
#include "platform/qt_text.h"
#include "system/machine_state.h"
#include "system/screen_redraw.h"
#include "system/slot_commands.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// Side of the thumbnails in the menu entries, in pixels.
constexpr int kThumbnailIconSize = 56;

// The slot menus draw their icons at thumbnail size.
class ThumbnailMenuStyle : public QProxyStyle {
public:
    // Only the small icon size, which menus use for their entries, is changed; the other metrics
    // come from the base style.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == QStyle::PM_SmallIconSize)
            return kThumbnailIconSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QString slot_name(int n)
{
    return QString::fromStdString(message_with(MsgWith::slot_name, std::to_string(n).c_str()));
}

// "Slot 3   2026-12-31 19:40:05", or "Slot 3   (empty)"; the current slot's (of `current`)
// with its key.
QString entry_text(const StateSlotEntry& e, int current, const char* key)
{
    QString text = slot_name(e.number) + "   ";
    text += e.used ? QString::fromStdString(state_slot_time_text(e.saved))
                   : "(" + ui_text(Msg::slot_empty) + ")";
    // In a menu, Qt shows what follows a tab in the shortcut column. This is text only and
    // registers no shortcut: the keys are handled in state_slot_key.
    if (e.number == current)
        text += QStringLiteral("\t") + key;
    return text;
}

void fill_slot_menu(QMenu* menu, CommandWindow& window, bool save)
{
    // Deletes the entries of the previous filling, and their connections with them, so that
    // repeated openings do not pile up entries.
    menu->clear();
    for (int n = 1; n <= kStateSlotCount; ++n) {
        // Read again at each filling, so a slot saved since the last opening shows its new time
        // and picture.
        const StateSlotEntry e = state_slot_entry(n, kMachineStateSlotContent);
        QAction* a =
            menu->addAction(entry_text(e, window.machine().state_slot, save ? "F2" : "F3"));
        a->setData(n);
        // A used slot whose thumbnail file is missing stays in the menu, just without an icon.
        if (e.used && QFileInfo::exists(QString::fromStdString(e.thumbnail)))
            a->setIcon(QIcon(QPixmap(QString::fromStdString(e.thumbnail))));
        // An empty slot can be saved to but not loaded from.
        a->setEnabled(save || e.used);
        // The slot number and direction are captured by value, since both are gone when the entry
        // is chosen; the window is a reference and has to outlive the menu.
        QObject::connect(a, &QAction::triggered, menu, [&window, n, save] {
            if (save)
                state_slot_save_command(window, n);
            else
                state_slot_load_command(window, n);
        });
    }
}

// Tells the user which slot is now current and remembers it in the preferences. The step itself
// was already made by state_slot_step in the caller, and no state is saved or loaded here.
void show_step(CommandWindow& window, int n)
{
    const StateSlotEntry e = state_slot_entry(n, kMachineStateSlotContent);
    // For slot 4 this gives "4 (", then the time of the save or the word for empty, then ")".
    QString what = QString::number(n) + " (";
    what +=
        e.used ? QString::fromStdString(state_slot_time_text(e.saved)) : ui_text(Msg::slot_empty);
    what += ")";
    prefs.state_slot = n;
    window.show_notice(
        QString::fromStdString(message_with(MsgWith::slot_chosen, what.toUtf8().constData())));
}

void show_failure(CommandWindow& window, const FileBox& box)
{
    // A result without a box to show is passed over silently, so callers need not test for it.
    if (!box.show)
        return;
    QMessageBox message(QMessageBox::Warning, QString::fromStdString(file_box_title(box)),
                        QString::fromStdString(file_box_text(box)), QMessageBox::Ok,
                        window.widget());
    message.exec();
}

} // namespace

QMenu* state_slot_menu_create(CommandWindow& window, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The object names set here are how state_slot_menu_retitle finds the entries again; they have
    // to stay the same in both places.
    menu->setObjectName(QStringLiteral("stateslots"));
    auto* save = menu->addMenu(QString());
    save->setObjectName(QStringLiteral("slotsave"));
    auto* load = menu->addMenu(QString());
    load->setObjectName(QStringLiteral("slotload"));
    for (QMenu* m : {save, load}) {
        auto* style = new ThumbnailMenuStyle;
        // QWidget::setStyle does not take ownership, so the menu is made the style's parent and
        // deletes it. Each submenu has a style of its own, so neither depends on the other's
        // lifetime.
        style->setParent(m);
        m->setStyle(style);
    }
    menu->addSeparator();
    QAction* next = menu->addAction(QString());
    next->setObjectName(QStringLiteral("slotnext"));
    QAction* previous = menu->addAction(QString());
    previous->setObjectName(QStringLiteral("slotprevious"));
    // Refilled just before each opening, which keeps times, thumbnails, the current slot's mark
    // and the language up to date.
    QObject::connect(save, &QMenu::aboutToShow, save,
                     [save, &window] { fill_slot_menu(save, window, true); });
    QObject::connect(load, &QMenu::aboutToShow, load,
                     [load, &window] { fill_slot_menu(load, window, false); });
    QObject::connect(next, &QAction::triggered, menu,
                     [&window] { show_step(window, state_slot_step(window.machine(), 1)); });
    QObject::connect(previous, &QAction::triggered, menu,
                     [&window] { show_step(window, state_slot_step(window.machine(), -1)); });
    // Filled now too, so that the entries exist before the first opening.
    fill_slot_menu(save, window, true);
    fill_slot_menu(load, window, false);
    // The submenus and step entries were created without text and get it here, so this has to come
    // after all four exist and are named.
    state_slot_menu_retitle(menu);
    return menu;
}

// Sets the texts in the current language, to be called again when it changes. It expects a menu
// made by state_slot_menu_create, because the results of findChild are used without a null test.
// The slot entries themselves are not touched; they take the new language at their next filling.
void state_slot_menu_retitle(QMenu* menu)
{
    menu->setTitle(ui_text(Msg::slot_menu));
    menu->findChild<QMenu*>(QStringLiteral("slotsave"))->setTitle(ui_text(Msg::slot_save_menu));
    menu->findChild<QMenu*>(QStringLiteral("slotload"))->setTitle(ui_text(Msg::slot_load_menu));
    menu->findChild<QAction*>(QStringLiteral("slotnext"))->setText(ui_text(Msg::slot_next));
    menu->findChild<QAction*>(QStringLiteral("slotprevious"))->setText(ui_text(Msg::slot_previous));
}

void state_slot_save_command(CommandWindow& window, int n)
{
    Vg5000& m = window.machine();
    const SlotResult r = slot_command_save(m, n);
    // Taken from the machine after the command, whether or not the save succeeded, so that the
    // preference follows the machine's own current slot.
    prefs.state_slot = m.state_slot;
    if (r.done)
        window.show_notice(
            QString::fromStdString(message_with(MsgWith::slot_saved, std::to_string(n).c_str())));
    else
        show_failure(window, r.box);
}

void state_slot_load_command(CommandWindow& window, int n)
{
    Vg5000& m = window.machine();
    const SlotResult r = slot_command_load(m, n);
    prefs.state_slot = m.state_slot;
    // Done whatever the result, and before any message, so the picture matches the machine while a
    // box is open.
    screen_redraw(m);
    // There are three outcomes: loaded, failed with a box to show, and neither, which is reported
    // as an empty slot. The box has to be tested here, since show_failure would say nothing in the
    // last case.
    if (r.done)
        window.show_notice(
            QString::fromStdString(message_with(MsgWith::slot_loaded, std::to_string(n).c_str())));
    else if (r.box.show)
        show_failure(window, r.box);
    else
        window.show_notice(QString::fromStdString(
            message_with(MsgWith::slot_is_empty, std::to_string(n).c_str())));
    window.status_update();
}

// Returns true when the key was one of the slot keys, even if the save or load then failed, and
// false so that the caller can treat the key otherwise. Saving and loading act on the machine's
// current slot.
bool state_slot_key(CommandWindow& window, int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case kSlotSaveKey:
        state_slot_save_command(window, window.machine().state_slot);
        return true;
    case kSlotLoadKey:
        state_slot_load_command(window, window.machine().state_slot);
        return true;
    case kSlotStepKey:
        // Shift reverses the direction; other modifiers make no difference.
        show_step(window,
                  state_slot_step(window.machine(), modifiers & Qt::ShiftModifier ? -1 : 1));
        return true;
    default:
        return false;
    }
}
