// The keyboard mapping dialog: its controls and texts, selecting keys, assigning a PC key with
// the question about the key that had it, Default values, OK and Cancel with the key file.
#include "dialogs/keymap_dialog.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/commands.h"
#include "app/main_window.h"
#include "desktop/dialogs/keyboard_dialog_fixture.h"
#include "support/test_machine.h"
#include "system/key_wiring.h"
#include "system/vg5000.h"
#include "text/messages.h"
#include "widgets/key_pictures.h"

namespace {

constexpr int kA = 22, kZ = 23; // key indexes
constexpr int kKeyA = 400 + kA; // their buttons
constexpr int kKeyZ = 400 + kZ;

class KeymapDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        keymap_dialog_open(nullptr, key_map);
        dialog_ = keymap_dialog_window();
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override
    {
        keymap_dialog_close();
        DialogTest::TearDown();
    }
    QString field(int id) const
    {
        return dialog_->findChild<QLineEdit*>(QString::number(id))->text();
    }
    QStringList fields() const { return {field(501), field(502), field(503)}; }
    bool lit(int id) const { return static_cast<KeyButton*>(button(dialog_, id))->lit(); }
    void click(int id) { QTest::mouseClick(button(dialog_, id), Qt::LeftButton); }
    std::vector<int32_t> defaults_with(int index, int32_t code) const
    {
        std::vector<int32_t> m(kDefaultKeyCodes, kDefaultKeyCodes + kKeyCount);
        m[index] = code;
        return m;
    }
    std::vector<int32_t> defaults() const { return defaults_with(0, kDefaultKeyCodes[0]); }

    QWidget* dialog_ = nullptr;
};

TEST_F(KeymapDialogTest, ControlsAndTextsInTheLanguageOfOpening)
{
    // Buttons 400-474 except the second joystick buttons 468 and 474, at their places.
    for (int id = 400; id <= 474; ++id)
        EXPECT_EQ(button(dialog_, id) != nullptr, id != 468 && id != 474) << id;
    EXPECT_EQ(button(dialog_, 400)->geometry(), dialog_rect(10, 17, 37, 13));
    EXPECT_EQ(button(dialog_, 459)->geometry(), dialog_rect(50, 92, 97, 13));
    EXPECT_EQ(button(dialog_, 444)->geometry(), dialog_rect(201, 62, 17, 13));
    // Joystick #0 above #1.
    EXPECT_EQ(button(dialog_, 467)->geometry(), dialog_rect(358, 39, 17, 13));
    EXPECT_EQ(button(dialog_, 473)->geometry(), dialog_rect(358, 96, 17, 13));
    EXPECT_LT(dialog_->findChild<QGroupBox*>("530")->y(),
              dialog_->findChild<QGroupBox*>("540")->y());
    EXPECT_EQ(dialog_->size(), QSize(578, 252));

    EXPECT_EQ(dialog_->windowTitle(), QString::fromUtf8("TARVIK - VG5000 keyboard mapping"));
    EXPECT_EQ(button(dialog_, 4)->text(), QString::fromUtf8("Default values"));
    EXPECT_EQ(button(dialog_, 2)->text(), QString::fromUtf8("Cancel"));
    EXPECT_EQ(button(dialog_, 1)->text(), QString::fromUtf8("OK"));
    EXPECT_EQ(dialog_->findChild<QGroupBox*>("540")->title(), QString::fromUtf8("joystick #1"));
    EXPECT_EQ(dialog_->findChild<QLabel*>("500")->text(), QString::fromUtf8("VG5000 scancode"));
    EXPECT_EQ(fields(), QStringList({"", "", ""}));

    // Open texts stay until the dialog is opened again.
    text_language = 0;
    EXPECT_EQ(dialog_->findChild<QGroupBox*>("520")->title(), QString::fromUtf8("keyboard"));
    keymap_dialog_open(nullptr, key_map);
    EXPECT_EQ(keymap_dialog_window(), dialog_); // one instance
    EXPECT_EQ(dialog_->findChild<QGroupBox*>("520")->title(), QString::fromUtf8("clavier"));
    EXPECT_EQ(button(dialog_, 4)->text(), QString::fromUtf8("Valeurs par défaut"));
    EXPECT_EQ(dialog_->windowTitle(),
              QString::fromUtf8("TARVIK - Configuration du clavier VG5000"));
}

TEST_F(KeymapDialogTest, ClickingAKeyShowsItsCodesAndTheBackgroundClearsThem)
{
    struct Case {
        int id;
        QStringList shown; // matrix code, PC code, PC key name
    };
    // clang-format off
    const Case cases[] = {
        {kKeyA, {"17", "010", "A"}},
        {456, {"16", "148", "Up"}},                 // HAUT
        {411, {"ff", "00e", "Backspace"}},          // DELTA: no matrix position
        {432, {"41", "02b", "*"}},                  // the times sign
        {463, {"80", "04c", "Num 5"}},              // joystick 0 north
        {473, {"8a", "04e", "Num +"}},              // joystick 1 button 1
    };
    // clang-format on
    int previous = -1;
    for (const Case& c : cases) {
        click(c.id);
        EXPECT_EQ(fields(), c.shown) << c.id;
        EXPECT_TRUE(lit(c.id));
        if (previous >= 0) {
            EXPECT_FALSE(lit(previous));
        }
        previous = c.id;
    }
    // A code without a key name, and an unmapped entry.
    key_map.codes[kZ] = 0x0FF;
    click(kKeyZ);
    EXPECT_EQ(field(503), QString::fromUtf8("key text unknown"));
    key_map.codes[kZ] = 0;
    click(kKeyZ);
    EXPECT_EQ(fields(), QStringList({"27", "000", "not emulated"}));

    QTest::mouseClick(dialog_, Qt::LeftButton, {}, QPoint(300, 240));
    EXPECT_EQ(fields(), QStringList({"", "", ""}));
    EXPECT_FALSE(lit(kKeyZ));
}

TEST_F(KeymapDialogTest, APressedKeyIsAssignedAndNeverReachesTheMachine)
{
    click(kKeyA);
    type_native(dialog_, 63); // Linux KEY_F5: PC code 0x03F, a key nobody has
    EXPECT_TRUE(map_is(defaults_with(kA, 0x03F)));
    EXPECT_EQ(fields(), QStringList({"17", "03f", "F5"}));
    EXPECT_EQ(inputs(), std::vector<uint8_t>(10, 0xFF));

    // The new key works at once, the old one no longer.
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x010), 0);
    EXPECT_EQ(machine.ports[0x81], 0xFF);
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x03F), 0);
    EXPECT_EQ(machine.ports[0x81], 0x7F);
    key_event(key_wiring(vg5000), keymap_index(key_map, 0x03F), 1);

    // A repeat of a held key, and keys pressed with no key shown selected, assign nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(dialog_, &repeat);
    EXPECT_EQ(key_map.codes[kA], 0x03F);
    QTest::mouseClick(dialog_, Qt::LeftButton, {}, QPoint(300, 240));
    QTest::keyClick(dialog_, Qt::Key_PageUp);
    EXPECT_TRUE(map_is(defaults_with(kA, 0x03F)));
}

TEST_F(KeymapDialogTest, AKeyThatBelongsToAnotherAsksFirst)
{
    click(kKeyA);
    // Cancel: nothing changes, neither key.
    BoxAnswers seen =
        answering(QMessageBox::Cancel, [] { QTest::keyClick(keymap_dialog_window(), Qt::Key_Z); });
    ASSERT_EQ(seen.texts.size(), 1);
    EXPECT_EQ(seen.titles[0], QString::fromUtf8("TARVIK - Warning"));
    EXPECT_EQ(seen.texts[0],
              QString::fromUtf8("This PC key is already in use. If you click OK, the VG5000 key\n"
                                "with scancode 27h (Z) will be no longer emulated."));
    EXPECT_TRUE(map_is(defaults()));

    // OK: Z loses its PC key to A.
    seen = answering(QMessageBox::Ok, [] { QTest::keyClick(keymap_dialog_window(), Qt::Key_Z); });
    EXPECT_EQ(seen.texts.size(), 1);
    std::vector<int32_t> expected = defaults_with(kA, 0x011);
    expected[kZ] = 0;
    EXPECT_TRUE(map_is(expected));
    EXPECT_EQ(fields(), QStringList({"17", "011", "Z"}));
    click(kKeyZ);
    EXPECT_EQ(fields(), QStringList({"27", "000", "not emulated"}));
}

TEST_F(KeymapDialogTest, TheSelectedKeysOwnPcKeyAsksAboutItselfAndKeepsTheMap)
{
    click(456); // HAUT, the up arrow
    for (QMessageBox::StandardButton answer : {QMessageBox::Ok, QMessageBox::Cancel}) {
        BoxAnswers seen =
            answering(answer, [] { QTest::keyClick(keymap_dialog_window(), Qt::Key_Up); });
        ASSERT_EQ(seen.texts.size(), 1);
        EXPECT_TRUE(seen.texts[0].contains(QString::fromUtf8("16h (HAUT)")));
        EXPECT_TRUE(map_is(defaults()));
    }
    // The key names use the times and divide signs.
    click(433);
    BoxAnswers seen = answering(QMessageBox::Cancel,
                                [] { QTest::keyClick(keymap_dialog_window(), Qt::Key_Ugrave); });
    ASSERT_EQ(seen.texts.size(), 1);
    EXPECT_TRUE(seen.texts[0].contains(QString::fromUtf8("40h (÷)")));
}

TEST_F(KeymapDialogTest, DefaultValuesPutTheMapBackAndDeleteTheFile)
{
    write_file("tarvik.key", QByteArray(300, 0x01));
    click(kKeyA);
    type_native(dialog_, 63);
    click(4);
    EXPECT_TRUE(map_is(defaults()));
    EXPECT_FALSE(QFile::exists("tarvik.key"));
    EXPECT_EQ(fields(), QStringList({"", "", ""}));
    EXPECT_FALSE(lit(kKeyA));
    EXPECT_TRUE(keymap_dialog_is_open());
}

TEST_F(KeymapDialogTest, OkWritesTheFileOnlyWhenTheMapDiffersFromTheDefaults)
{
    // A default map writes nothing.
    click(1);
    EXPECT_FALSE(keymap_dialog_is_open());
    EXPECT_FALSE(QFile::exists("tarvik.key"));

    // A change is written, 300 bytes, and read back by the next keymap_load.
    keymap_dialog_open(nullptr, key_map);
    click(kKeyA);
    type_native(dialog_ = keymap_dialog_window(), 63);
    click(1);
    EXPECT_FALSE(keymap_dialog_is_open());
    EXPECT_EQ(read_file("tarvik.key").size(), 300);
    key_map.codes[kA] = 0x010;
    keymap_load(key_map, key_queue, machine, *vg5000.front_end);
    EXPECT_TRUE(map_is(defaults_with(kA, 0x03F)));

    // Changed and changed back by hand: the existing file is left as it is.
    const QByteArray file = read_file("tarvik.key");
    keymap_dialog_open(nullptr, key_map);
    dialog_ = keymap_dialog_window();
    click(kKeyA);
    QTest::keyClick(dialog_, Qt::Key_A);
    EXPECT_TRUE(map_is(defaults()));
    click(1);
    EXPECT_EQ(read_file("tarvik.key"), file);
}

TEST_F(KeymapDialogTest, CancelKeepsTheChangesInMemoryOnly)
{
    click(kKeyA);
    type_native(dialog_, 63);
    click(2);
    EXPECT_FALSE(keymap_dialog_is_open());
    EXPECT_FALSE(QFile::exists("tarvik.key"));
    EXPECT_TRUE(map_is(defaults_with(kA, 0x03F)));
    keymap_load(key_map, key_queue, machine, *vg5000.front_end);
    EXPECT_TRUE(map_is(defaults()));
}

TEST_F(DialogTest, MappingDialogGreysSettingsAndItselfWhileOpen)
{
    MainWindow window(vg5000);
    for (Command id : {Command::settings, Command::keyboard_mapping})
        window.action(id)->setEnabled(true);
    keymap_dialog_open(&window, window.machine().key_map);
    EXPECT_FALSE(window.action(Command::settings)->isEnabled());
    EXPECT_FALSE(window.action(Command::keyboard_mapping)->isEnabled());
    keymap_dialog_close();
    EXPECT_FALSE(keymap_dialog_is_open());
    QCoreApplication::processEvents(); // the commands are brought up to date after the close
    EXPECT_TRUE(window.action(Command::settings)->isEnabled());
    EXPECT_TRUE(window.action(Command::keyboard_mapping)->isEnabled());
}

} // namespace

namespace {

using KeymapDialogClosingTest = KeymapDialogTest;

// A key press as the window system delivers it: Qt key, modifiers, Linux key number.
void press(int key, Qt::KeyboardModifiers modifiers, unsigned evdev)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, evdev + 8, 0, 0);
    QApplication::sendEvent(keymap_dialog_window(), &down);
}

TEST_F(KeymapDialogClosingTest, EscapeTitleBarAndAltF4CancelLikeCancel)
{
    // Each way out, after a change: the dialog is gone, nothing is written, the change stays
    // in memory as Cancel leaves it, and the window-manager keys were assigned to nothing.
    void (*const ways[])() = {
        [] { press(Qt::Key_Escape, Qt::NoModifier, 1); },
        [] { keymap_dialog_window()->close(); }, // the title-bar button
        [] {
            press(Qt::Key_Alt, Qt::AltModifier, 56);
            press(Qt::Key_F4, Qt::AltModifier, 62);
            keymap_dialog_window()->close(); // what the window manager does with Alt+F4
        },
    };
    for (auto way : ways) {
        if (!keymap_dialog_is_open())
            keymap_dialog_open(nullptr, key_map);
        dialog_ = keymap_dialog_window();
        key_map.codes[kA] = kDefaultKeyCodes[kA];
        click(kKeyA);
        type_native(dialog_, 63);
        way();
        QCoreApplication::processEvents();
        EXPECT_FALSE(keymap_dialog_is_open());
        EXPECT_FALSE(QFile::exists("tarvik.key"));
        EXPECT_TRUE(map_is(defaults_with(kA, 0x03F)));
    }
    keymap_dialog_open(nullptr, key_map); // for TearDown
    dialog_ = keymap_dialog_window();
}

TEST_F(KeymapDialogClosingTest, TheProgramsOwnKeysAreRefusedWithTheDialogsWarning)
{
    click(kKeyA);
    const std::pair<int, unsigned> refused[] = {
        {Qt::Key_F5, 63}, {Qt::Key_F10, 68}, {Qt::Key_Pause, 119}, {Qt::Key_PageUp, 104}};
    for (auto [key, evdev] : refused) {
        BoxAnswers seen = answering(QMessageBox::Ok, [&] { press(key, Qt::NoModifier, evdev); });
        ASSERT_EQ(seen.texts.size(), 1) << key;
        EXPECT_EQ(seen.texts[0], QString::fromUtf8(message_text(33)));
        EXPECT_TRUE(map_is(defaults()));
    }
    // Alt, the system keys and keys pressed with Alt: no question, no change.
    const std::tuple<int, Qt::KeyboardModifier, unsigned> window_manager[] = {
        {Qt::Key_Alt, Qt::AltModifier, 56},
        {Qt::Key_Tab, Qt::AltModifier, 15},
        {Qt::Key_Super_L, Qt::NoModifier, 125}};
    for (auto [key, modifiers, evdev] : window_manager) {
        BoxAnswers seen = answering(QMessageBox::Ok, [&] { press(key, modifiers, evdev); });
        EXPECT_TRUE(seen.texts.isEmpty()) << key;
        EXPECT_TRUE(map_is(defaults()));
    }
    EXPECT_TRUE(keymap_dialog_is_open());
}

} // namespace
