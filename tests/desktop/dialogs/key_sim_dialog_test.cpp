// The keyboard simulation dialog: greyed commands, refresh choices, typing the clipboard and a
// chosen file into a stand-in for the ROM's keyboard scan, and Quit stopping at once.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <cstring>

#include "app/commands.h"
#include "desktop/dialogs/dialog_fixture.h"
#include "devices/key_sim.h"
#include "machine/machine.h"
#include "support/test_machine.h"
#include "system/key_sim_steps.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// A stand-in for the ROM: a loop that calls the keyboard scan at 0x02A7 and stores each key it
// returns from 0x5000 on. The scan spins forever, so only the typing makes it return.
uint8_t fake_rom[kRomSize];
// clang-format off
constexpr uint8_t kLoop[] = {
    0x21, 0x00, 0x50,   // 0000 LD HL,5000h
    0xCD, 0xA7, 0x02,   // 0003 CALL 02A7h
    0x77,               // 0006 LD (HL),A
    0x23,               // 0007 INC HL
    0x18, 0xF9,         // 0008 JR 0003h
};
// clang-format on
constexpr uint16_t kKeysAt = 0x5000;

class KeySimDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        std::memset(fake_rom, 0, sizeof fake_rom);
        std::memcpy(fake_rom, kLoop, sizeof kLoop);
        fake_rom[kKeyScanEntry] = 0x18; // JR $
        fake_rom[kKeyScanEntry + 1] = 0xFE;
        fake_rom[kKeyScanReturn] = 0xC9; // RET
        machine.rom = fake_rom;
        machine_map_memory(machine, cpu);
        z80_reset(cpu);
        cpu.SP = 0x7000;
        std::memset(machine.ram, 0, sizeof machine.ram);
    }
    void TearDown() override
    {
        machine.rom = machine.rom_images[1];
        machine_map_memory(machine, cpu);
        DialogTest::TearDown();
    }
    QWidget* open()
    {
        key_sim_dialog_open(window_, window_->machine());
        return key_sim_dialog_window();
    }
    // The keys the stand-in has stored so far: it runs on to its next scan first, since it
    // stores the key that ended a step only after that step.
    static QByteArray typed()
    {
        for (int i = 0; i < 100 && cpu.PC != kKeyScanEntry; ++i)
            run_cycles(vg5000, 1);
        const char* keys = reinterpret_cast<const char*>(machine.ram + (kKeysAt - kRamBase));
        return QByteArray(keys, static_cast<int>(std::strlen(keys)));
    }
};

TEST_F(KeySimDialogTest, ClipboardIsTypedLineByLineOrKeyByKeyAndQuitStopsAtOnce)
{
    text_language = 1;
    QWidget* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "TARVIK - Keyboard simulation");
    EXPECT_EQ(control(d, 4)->text(), "Simulate with the clipboard");
    EXPECT_EQ(control(d, 2)->text(), "Close"); // it closes the dialog; nothing quits
    EXPECT_TRUE(control<QLabel>(d, 753)->text().startsWith(
        "There are two ways of simulating the keyboard:\n"));
    EXPECT_FALSE(window_->action(Command::settings)->isEnabled());
    EXPECT_FALSE(window_->action(Command::keyboard_mapping)->isEnabled());
    EXPECT_TRUE(control(d, 755)->isChecked());
    EXPECT_EQ(key_sim.burst, 256);
    key_sim_dialog_open(window_, window_->machine()); // one instance
    EXPECT_EQ(key_sim_dialog_window(), d);

    // Line feeds alone end the lines of a copied text; the é arrives as 0x12.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("10 PRINT\"é\"\n20 GOTO 10\n"));
    control(d, 4)->click();
    EXPECT_EQ(run_state.key_sim_state, KeySimState::text_left);
    key_sim_step(vg5000);
    EXPECT_EQ(typed(), QByteArray("10 PRINT\"\x12\"\r"));
    control(d, 754)->click();
    EXPECT_EQ(key_sim.burst, 1);
    key_sim_step(vg5000);
    key_sim_step(vg5000);
    EXPECT_EQ(typed(), QByteArray("10 PRINT\"\x12\"\r20"));

    // Quit: no text left, nothing more typed.
    control(d, 2)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(key_sim_dialog_is_open());
    EXPECT_EQ(run_state.key_sim_state, KeySimState::none);
    EXPECT_TRUE(key_sim.text.empty());
    key_sim_step(vg5000);
    EXPECT_EQ(typed(), QByteArray("10 PRINT\"\x12\"\r20"));
}

TEST_F(KeySimDialogTest, ClipboardTextBecomesWindows1252Bytes)
{
    struct Case {
        const char* utf8;
        int length;
        QByteArray bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"AB\r\nC", -1, "AB\r\nC"},
        {"A\nB\n", -1, "A\nB\n"},   // the typing engine turns a lone line feed into RETURN
        {"\xE2\x82\xAC\xC2\xA3\xC3\xA9\xC3\xBF", -1, "\x80\xA3\xE9\xFF"},   // € £ é ÿ
        {"x\xE6\xBC\xA2y\xF0\x9F\x98\x80z", -1, "xyz"},                       // CJK, emoji left out
        {"ab\0cd", 5, "ab"},                                                  // up to the NUL
        {"", -1, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::vector<uint8_t> got =
            key_sim_clipboard_bytes(QString::fromUtf8(c.utf8, c.length));
        EXPECT_EQ(
            QByteArray(reinterpret_cast<const char*>(got.data()), static_cast<int>(got.size())),
            c.bytes)
            << c.utf8;
    }
}

TEST_F(KeySimDialogTest, TextFileChosenWithBrowseIsTyped)
{
    write_file("listing.txt", QByteArray("PRINT \xE9\tX\0Y\r\n", 13));
    QWidget* d = open();
    Modals boxes = answering(
        QMessageBox::Yes, [&] { control(d, 751)->click(); }, path("listing.txt"));
    EXPECT_EQ(boxes.titles.size(), 1);
    EXPECT_EQ(QString::fromUtf8(key_sim.text_path), path("listing.txt"));
    EXPECT_EQ(control<QLineEdit>(d, 752)->text(), path("listing.txt"));

    control(d, 1)->click();
    EXPECT_EQ(run_state.key_sim_state, KeySimState::text_left);
    key_sim_step(vg5000);
    EXPECT_EQ(typed(), QByteArray("PRINT \x12X Y\r")); // tab left out, NUL typed as a space
    key_sim_step(vg5000);
    EXPECT_EQ(run_state.key_sim_state, KeySimState::none);

    // A path typed into the field is the one used; a file that is not there types nothing.
    control<QLineEdit>(d, 752)->setText(path("missing.txt"));
    control(d, 1)->click();
    EXPECT_EQ(QString::fromUtf8(key_sim.text_path), path("missing.txt"));
    key_sim_step(vg5000);
    EXPECT_EQ(run_state.key_sim_state, KeySimState::none);
    EXPECT_EQ(typed(), QByteArray("PRINT \x12X Y\r"));

    // Escape closes as Quit does.
    QTest::keyClick(d, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(key_sim_dialog_is_open());
}

} // namespace
