// The debugger window on the offscreen platform: opening paused with the texts of its
// language, stepping, keys kept from the emulated keyboard, the run timer, a breakpoint in the
// real BASIC, the clipboard copy of a selection, and Load binary file; the tabs over the
// checked runs: memory views, the breakpoint list, stepping with the stopwatch, the video chip.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "debugger/debugger.h"
#include "dialogs/debugger_window.h"
#include "ef9345/chargen.h"
#include "ef9345/ef9345.h"
#include "machine/config.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "support/basic_boot.h"
#include "support/modal_boxes.h"
#include "support/test_machine.h"
#include "system/reset.h"
#include "system/rom_images.h"
#include "system/scheduler.h"
#include "system/settings_file.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

int present_calls;

// The front end of these tests: presentations counted, the debugger's refresh wired to the
// window as the desktop program wires it.
const FrontEnd kDebuggerFrontEnd = {
    nullptr,
    [](void*) { ++present_calls; },
    kSilentFrontEnd.status_update,
    kSilentFrontEnd.post_warning,
    [](void*, FrontEndView v) {
        if (v == FrontEndView::debugger_window)
            debugger_window_refresh();
    },
    kSilentFrontEnd.ask_user,
    kSilentFrontEnd.post_notice,
};

void install_front_end()
{
    front_end = &kDebuggerFrontEnd;
    present_calls = 0;
}

void place(uint16_t address, const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        mem_write(cpu, static_cast<uint16_t>(address + i), static_cast<uint8_t>(bytes[i]));
}

// A powered-on machine without ROM images (the ROM reads as zeros), 48 KB of RAM, running.
class DebuggerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings_defaults(vg5000);
        text_language = 1;
        config.ram_expansion = 2;
        machine.ram_top = 0xFFFF;
        machine_map_memory(machine, cpu);
        std::memset(machine.rom_images, 0, sizeof machine.rom_images);
        machine.rom_usable[0] = machine.rom_usable[1] = false;
        install_front_end();
        hard_reset(vg5000);
        machine.ram_top = 0xFFFF;
        machine_map_memory(machine, cpu);
        set_pause(run_state, *front_end, 0);
        debugger.breakpoint = 0;
        debugger.dump_address = 0x4000;
        debugger.load_address = 0x4000;
        debugger.fill_byte = 0xFF;
        debugger.symbols = SymbolTable{};
        debugger.breakpoints = BreakpointList{};
        debugger.memory_views = std::vector<MemoryView>(1);
        debugger.memory_before = MemorySnapshot{};
        debugger.log.clear();
    }

    void TearDown() override
    {
        debugger_window_close();
        front_end = &kSilentFrontEnd;
    }

    // Opens the window with the processor at pc.
    static void open_at(uint16_t pc, QWidget* parent = nullptr)
    {
        cpu.PC = pc;
        debugger_window_open(parent, vg5000);
        ASSERT_TRUE(debugger_window_is_open());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(debugger_window_widget()));
    }

    template <class T>
    static T* control(int id)
    {
        T* c = debugger_window_widget()->findChild<T*>(QString::number(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    static QString field(int id) { return control<QLineEdit>(id)->text(); }
    static void set_field(int id, const char* text)
    {
        control<QLineEdit>(id)->setText(QString::fromLatin1(text));
    }
    static void press(int id) { control<QAbstractButton>(id)->click(); }
    static QStringList lines(int id)
    {
        QAbstractItemModel* m = control<QListView>(id)->model();
        QStringList l;
        for (int r = 0; r < m->rowCount(); ++r)
            l << m->index(r, 0).data().toString();
        return l;
    }
    static QList<int> selected_rows(int id)
    {
        QList<int> rows;
        for (const QModelIndex& i : control<QListView>(id)->selectionModel()->selectedRows())
            rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

TEST_F(DebuggerWindowTest, OpensPausedOnceInTheLanguageOfItsOpening)
{
    struct Case {
        int language;
        const char* title;
        const char* registers;
        const char* exec;
        const char* next_line;
    };
    const Case cases[] = {
        {0, "TARVIK - Mise au point", "Registres du micro-processeur Z80", "Exécuter",
         "Ligne suivante"},
        {1, "TARVIK - Debugger", "Z80 microprocessor registers", "Exec", "Next line"},
    };
    for (const Case& c : cases) {
        text_language = c.language;
        debugger.dump_address = 0x4000;
        ASSERT_FALSE(run_state.paused);
        open_at(0x5000);
        QWidget* window = debugger_window_widget();
        EXPECT_TRUE(run_state.paused);
        EXPECT_TRUE(run_state.debugger_open);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(control<QGroupBox>(910)->title(), QString::fromUtf8(c.registers));
        EXPECT_EQ(control<QAbstractButton>(933)->text(), QString::fromUtf8(c.exec));
        EXPECT_EQ(control<QAbstractButton>(938)->text(), QString::fromUtf8(c.next_line));
        EXPECT_TRUE(control<QAbstractButton>(937)->isChecked()) << "Next step at every opening";
        EXPECT_EQ(field(911), "5000");
        EXPECT_EQ(field(944), "4000");

        // Every list rebuilt, with its first line selected.
        const struct {
            int id;
            int count;
            const char* first;
        } listed[] = {
            {961, 3, "0080"},   {971, 20, "5000"},   {941, 4096, "4000"},
            {942, 256, "4000"}, {959, 1024, "0000"},
        };
        for (const auto& l : listed) {
            const QStringList shown = lines(l.id);
            ASSERT_EQ(shown.size(), l.count) << l.id;
            EXPECT_TRUE(shown[0].startsWith(QString::fromLatin1(l.first))) << l.id;
            EXPECT_EQ(selected_rows(l.id), QList<int>{0}) << l.id;
            EXPECT_EQ(control<QListView>(l.id)->selectionMode(),
                      QAbstractItemView::ExtendedSelection);
            const QFontMetrics metrics(control<QListView>(l.id)->font());
            EXPECT_EQ(metrics.horizontalAdvance('W'), metrics.horizontalAdvance('.')) << l.id;
        }

        // A second opening, in the other language, raises the same window with its texts.
        text_language = 1 - c.language;
        debugger_window_open(nullptr, vg5000);
        EXPECT_EQ(debugger_window_widget(), window);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));

        // Escape closes it: the lower fields are kept and the machine runs again.
        set_field(944, "c000");
        set_field(950, "-1");
        set_field(953, "1ab");
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(debugger_window_is_open());
        EXPECT_FALSE(run_state.debugger_open);
        EXPECT_FALSE(run_state.paused);
        EXPECT_EQ(debugger.dump_address, 0xC000);
        EXPECT_EQ(debugger.load_address, 0xFFFF);
        EXPECT_EQ(debugger.fill_byte, 0x1A);
    }
}

TEST_F(DebuggerWindowTest, StepsAndKeepsItsKeysFromTheEmulatedKeyboard)
{
    place(0x5000, "\x3E\x42\x06\x07\x00"); // LD A,42h; LD B,07h; NOP
    auto* main = new MainWindow(vg5000);
    install_front_end(); // over the main window's own hooks
    main->show();
    open_at(0x5000, main);
    uint8_t rows[8];
    std::memcpy(rows, &machine.ports[0x80], sizeof rows);

    // Typed into the PC field and the breakpoint field, and shortcut keys: none reaches the
    // matrix, none lifts the pause.
    QTest::keyClicks(control<QLineEdit>(911), "AZ12");
    for (Qt::Key k : {Qt::Key_A, Qt::Key_Up, Qt::Key_Space, Qt::Key_Pause, Qt::Key_F9})
        QTest::keyClick(control<QLineEdit>(932), k);
    set_field(932, "6000");
    EXPECT_EQ(std::memcmp(rows, &machine.ports[0x80], sizeof rows), 0);
    QTest::keyClick(main, Qt::Key_Pause);
    EXPECT_TRUE(run_state.paused);

    // Exec in Next step: one instruction, the typed register ignored, picture redrawn.
    press(933);
    EXPECT_EQ(cpu.PC, 0x5002);
    EXPECT_EQ(cpu.A, 0x42);
    EXPECT_EQ(field(911), "5002");
    EXPECT_TRUE(lines(971)[0].startsWith("5002  0607"));
    EXPECT_EQ(present_calls, 1);
    EXPECT_EQ(debugger.breakpoint, 0x6000);

    // Return in a field presses Exec, the default button.
    QTest::keyClick(control<QLineEdit>(932), Qt::Key_Return);
    EXPECT_EQ(cpu.PC, 0x5004);
    EXPECT_EQ(cpu.B, 0x07);
    EXPECT_EQ(field(911), "5004");

    // Modify patches at the address field and moves to the next byte.
    set_field(944, "5004");
    set_field(947, "3c");
    press(948);
    EXPECT_EQ(mem_read(cpu, 0x5004), 0x3C);
    EXPECT_EQ(field(944), "5005");
    EXPECT_TRUE(lines(942)[0].startsWith("5005\t"));

    // The main window goes, and the window with it: the debugger closes, the pause lifts.
    delete main;
    EXPECT_FALSE(debugger_window_is_open());
    EXPECT_FALSE(run_state.debugger_open);
    EXPECT_FALSE(run_state.paused);
    EXPECT_EQ(debugger.dump_address, 0x5005);
}

TEST_F(DebuggerWindowTest, InactiveRunsUnderTheTimerUntilStop)
{
    place(0x5000, "\x18\xFE"); // JR $
    open_at(0x5000);
    press(935);
    press(933);
    EXPECT_TRUE(debugger.timer_running);
    EXPECT_EQ(machine.irq_cycles, 0) << "nothing runs before the first tick";
    ASSERT_TRUE(
        QTest::qWaitFor([] { return machine.irq_cycles >= 2 * DEBUGGER_TICK_INSTRUCTIONS; }, 2000));
    EXPECT_EQ(machine.irq_cycles % DEBUGGER_TICK_INSTRUCTIONS, 0);
    EXPECT_EQ(field(991), QString::number(machine.irq_cycles));

    const int presents = present_calls;
    press(934);
    EXPECT_FALSE(debugger.timer_running);
    EXPECT_EQ(present_calls, presents + 1) << "the picture is redrawn when running ends";
    const int32_t stopped = machine.irq_cycles;
    QTest::qWait(250);
    EXPECT_EQ(machine.irq_cycles, stopped);
    EXPECT_TRUE(lines(971)[0].startsWith("5000  18FE"));
}

TEST_F(DebuggerWindowTest, RunsToABreakpointInBasic)
{
    TARVIK_BOOT_BASIC(); // BASIC waits for a key

    open_at(cpu.PC);
    set_field(932, "02a7");
    press(936); // Static
    press(933);
    ASSERT_TRUE(QTest::qWaitFor([] { return !debugger.timer_running; }, 5000));
    EXPECT_EQ(cpu.PC, 0x02A7);
    EXPECT_EQ(field(911), "02a7");
    EXPECT_TRUE(lines(971)[0].startsWith("02A7"));
    EXPECT_EQ(field(932), "02a7");

    // Then single steps through the ROM.
    press(937);
    press(933);
    const uint16_t next = cpu.PC;
    EXPECT_NE(next, 0x02A7);
    EXPECT_EQ(field(911), QString::asprintf("%04x", next));
    press(933);
    EXPECT_NE(cpu.PC, next);

    // Closing lets BASIC run on.
    debugger_window_close();
    EXPECT_FALSE(run_state.paused);
    EXPECT_EQ(debugger.breakpoint, 0x02A7);
}

TEST_F(DebuggerWindowTest, CopiesTheSelectedLinesAfterAsking)
{
    place(0x4020, "ABCDEFGHIJKLMNOP");
    open_at(0x5000);
    QListView* list = control<QListView>(942);
    auto row_centre = [list](int row) {
        return list->visualRect(list->model()->index(row, 0)).center();
    };
    // A double click as the system delivers it: a press and release, then the second press.
    auto double_click = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, row_centre(row));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, row_centre(row));
    };
    QApplication::clipboard()->setText("before");

    // Rows 2 to 4: a click, then a double click with Shift.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row_centre(2));
    Modals asked =
        answering_modals(replying(QMessageBox::Cancel, QString(), true), [&] { double_click(4); });
    ASSERT_EQ(asked.texts.size(), 1);
    EXPECT_EQ(asked.titles[0], "TARVIK - Confirmation");
    EXPECT_EQ(asked.texts[0], "Copy the selected lines to the clipboard?");
    EXPECT_EQ(QApplication::clipboard()->text(), "before") << "Cancel copies nothing";
    EXPECT_EQ(selected_rows(942), (QList<int>{2, 3, 4}));

    answering_modals(replying(QMessageBox::Ok, QString(), true), [&] { double_click(4); });
    QString zeros;
    for (int i = 0; i < 16; ++i)
        zeros += " 00";
    const QString expected =
        "4020 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50   ABCDEFGHIJKLMNOP\r\n"
        "4030" +
        zeros +
        "   ................\r\n"
        "4040" +
        zeros + "   ................\r\n";
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

TEST_F(DebuggerWindowTest, LoadsABinaryFileAndSaysWhenItCannotBeRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("code.bin");
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x01\x02\x03", 3);
    f.close();
    const QString missing = dir.filePath("missing.bin");

    // Chooses `path` in the file chooser, says yes to creating it, and closes later boxes.
    auto choosing = [](const QString& path) { return replying(QMessageBox::Yes, path, true); };

    open_at(0x5000);
    set_field(950, "4100");
    Modals seen = answering_modals(choosing(good), [] { press(951); });
    EXPECT_EQ(seen.texts.size(), 0);
    EXPECT_EQ(mem_read(cpu, 0x4100), 0x01);
    EXPECT_EQ(mem_read(cpu, 0x4102), 0x03);
    EXPECT_EQ(debugger.load_address, 0x4100);

    // A name typed that does not exist: created on request, then it cannot be read.
    set_field(950, "4200");
    seen = answering_modals(choosing(missing), [] { press(951); });
    ASSERT_GE(seen.texts.size(), 1);
    EXPECT_EQ(seen.texts.back(), "The file cannot be read:\n" + missing);
    EXPECT_EQ(seen.titles.back(), "TARVIK - Warning");
    EXPECT_EQ(mem_read(cpu, 0x4200), 0x00);

    // Cancel: the address is taken, nothing loaded, nothing said.
    set_field(950, "4300");
    seen = answering_modals([](QDialog* d) { d->reject(); }, [] { press(951); });
    EXPECT_EQ(seen.texts.size(), 0);
    EXPECT_EQ(debugger.load_address, 0x4300);
    EXPECT_EQ(mem_read(cpu, 0x4300), 0x00);
}

// The memory views: following an address typed, edited in place, the byte a step wrote
// marked, a search moving the view, a refused text said next to the field, a second view.
TEST_F(DebuggerWindowTest, MemoryViewsFollowEditMarkAndSearch)
{
    place(0x5000, "\x3E\x07\x32\x05\x48\x00"); // LD A,07h; LD (4805h),A; NOP
    place(0x4830, "SCORE");
    open_at(0x5000);
    auto* views = control<QTabWidget>(1100);
    ASSERT_EQ(views->count(), 1);
    QWidget* page = views->widget(0);
    auto in_page = [](QWidget* p, int id) { return p->findChild<QWidget*>(QString::number(id)); };
    auto* follow = static_cast<QLineEdit*>(in_page(page, 1120));
    auto* table = static_cast<QTableWidget*>(in_page(page, 1126));
    auto* error = static_cast<QLabel*>(in_page(page, 1125));
    follow->setText("0x4800");
    static_cast<QAbstractButton*>(in_page(page, 1121))->click();
    EXPECT_EQ(table->verticalHeaderItem(0)->text(), "4800");
    EXPECT_TRUE(error->isHidden());

    // A byte typed over a cell is written at its address; the characters' cell takes text.
    table->item(0, 2)->setText("a5");
    table->item(1, 16)->setText("Hi");
    QTest::qWait(0);
    EXPECT_EQ(mem_read(cpu, 0x4802), 0xA5);
    EXPECT_EQ(mem_read(cpu, 0x4810), 'H');
    EXPECT_EQ(mem_read(cpu, 0x4811), 'i');
    EXPECT_EQ(table->item(0, 2)->text(), "A5");

    // Two steps: the byte LD (4805h),A wrote is marked, the others are not.
    press(1001);
    press(1001);
    EXPECT_EQ(cpu.PC, 0x5005);
    EXPECT_EQ(table->item(0, 5)->text(), "07");
    EXPECT_NE(table->item(0, 5)->background(), table->item(0, 4)->background());
    EXPECT_EQ(table->item(0, 2)->background(), table->item(0, 4)->background())
        << "the edit made before the step is not the step's";

    // A search for a text moves the view there; a bad pattern is said and changes nothing.
    static_cast<QLineEdit*>(in_page(page, 1122))->setText("\"SCORE\"");
    static_cast<QAbstractButton*>(in_page(page, 1123))->click();
    EXPECT_EQ(table->verticalHeaderItem(0)->text(), "4830");
    EXPECT_EQ(follow->text(), "0x4830");
    follow->setText("HL +");
    static_cast<QAbstractButton*>(in_page(page, 1121))->click();
    EXPECT_FALSE(error->isHidden());
    EXPECT_FALSE(error->text().isEmpty());
    EXPECT_EQ(table->verticalHeaderItem(0)->text(), "4830");

    // New view: a second page following the same; Close view removes it.
    press(1101);
    ASSERT_EQ(views->count(), 2);
    EXPECT_EQ(debugger.memory_views.size(), 2u);
    press(1102);
    EXPECT_EQ(views->count(), 1);
}

// The breakpoint list in its text form: a line added, a refused one said next to the field
// with the list unchanged, a line turned off by its tick, Continue stopping at a breakpoint.
TEST_F(DebuggerWindowTest, BreakpointListAddsRefusesTurnsOffAndStops)
{
    place(0x5000, "\x3C\x3C\x3C\x18\xFB"); // INC A (3 times); JR 5000h
    open_at(0x5000);
    auto* list = control<QListWidget>(1200);
    set_field(1201, "exec 0x5002 if A == 4");
    QTest::keyClick(control<QLineEdit>(1201), Qt::Key_Return); // adds it, and only that
    EXPECT_EQ(cpu.PC, 0x5000) << "Return in the field is not Exec";
    set_field(1201, "exec 0x5001 if A ==");
    press(1202);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "exec 0x5002 if A == 4");
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(control<QLabel>(1205)->isHidden());
    EXPECT_EQ(field(1201), "exec 0x5001 if A ==") << "the refused line stays to be mended";

    cpu.A = 0;
    press(1005); // Continue: A is 4 the second time round
    ASSERT_TRUE(QTest::qWaitFor([] { return !debugger.timer_running; }, 5000));
    EXPECT_EQ(cpu.PC, 0x5002);
    EXPECT_EQ(cpu.A, 4);
    EXPECT_TRUE(control<QLabel>(1007)->text().contains("exec 0x5002"))
        << control<QLabel>(1007)->text().toStdString();

    list->item(0)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(QTest::qWaitFor([] { return !debugger.breakpoints.items[0].enabled; }, 1000));
    EXPECT_TRUE(list->item(0)->text().endsWith("off") || list->item(0)->text().contains(" off"));
    list->setCurrentRow(0);
    press(1204);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(debugger.breakpoints.items.empty());
}

// Step over a CALL runs the routine whole and shows its cycles; run to cursor goes to the
// line selected in the listing.
TEST_F(DebuggerWindowTest, StepOverAndRunToCursorWithTheStopwatch)
{
    // CALL 5010h; NOP; NOP; ... 5010: LD A,01h; RET
    place(0x5000, "\xCD\x10\x50\x00\x00\x00");
    place(0x5010, "\x3E\x01\xC9");
    cpu.SP = 0x7000;
    open_at(0x5000);
    press(1002);
    ASSERT_TRUE(QTest::qWaitFor([] { return !debugger.timer_running; }, 5000));
    EXPECT_EQ(cpu.PC, 0x5003);
    EXPECT_EQ(cpu.A, 1);
    EXPECT_TRUE(control<QLabel>(1008)->text().startsWith("34 cycles"))
        << control<QLabel>(1008)->text().toStdString(); // CALL 17, LD 7, RET 10

    QListView* code = control<QListView>(971);
    ASSERT_TRUE(lines(971)[2].startsWith("5005"));
    code->selectionModel()->setCurrentIndex(code->model()->index(2, 0),
                                            QItemSelectionModel::ClearAndSelect);
    press(1004);
    ASSERT_TRUE(QTest::qWaitFor([] { return !debugger.timer_running; }, 5000));
    EXPECT_EQ(cpu.PC, 0x5005);
    EXPECT_TRUE(control<QLabel>(1011)->isHidden());

    // The keys (a button's key clicks it a moment later): F7 steps into one NOP, and back at
    // the CALL F8 steps over it.
    QWidget* window = control<QLabel>(1008)->window();
    QTest::keyClick(window, Qt::Key_F7);
    EXPECT_TRUE(QTest::qWaitFor([] { return cpu.PC == 0x5006; }, 5000)) << cpu.PC;
    cpu.PC = 0x5000;
    QTest::keyClick(window, Qt::Key_F8);
    EXPECT_TRUE(QTest::qWaitFor([] { return !debugger.timer_running && cpu.PC == 0x5003; }, 5000))
        << cpu.PC;
}

// The video chip's tab: the user-defined set drawn from video memory as a glyph sheet.
TEST_F(DebuggerWindowTest, VideoTabDrawsTheUserSetFromVideoMemory)
{
    ef9345.dor = 0x01; // the user set at 0x0800
    for (int line = 0; line < 10; ++line)
        ef9345.vram[0x0800 + glyph_offset(3, line)] = line == 4 ? 0x81 : 0x00;
    place(0x5000, "\x00");
    open_at(0x5000);
    press(1001);
    const QPixmap sheet = control<QLabel>(1408)->pixmap();
    ASSERT_FALSE(sheet.isNull());
    const QImage image = sheet.toImage();
    const int zoom = image.width() / (16 * 8);
    ASSERT_GE(zoom, 1);
    // Code 3: the fourth cell of the first row; line 4 has its leftmost and rightmost pixels.
    auto lit = [&](int x, int y) { return qGray(image.pixel(x * zoom, y * zoom)) < 128; };
    EXPECT_TRUE(lit(3 * 8 + 0, 4));
    EXPECT_TRUE(lit(3 * 8 + 7, 4));
    EXPECT_FALSE(lit(3 * 8 + 3, 4));
    EXPECT_FALSE(lit(3 * 8 + 0, 3));
    EXPECT_TRUE(control<QLabel>(1410)->text().startsWith("The beam is on row"));
}

// Load symbols: a file chooser; a file in no known format is said above the tabs and changes
// nothing; a z80asm label file names the listing's lines and operands.
TEST_F(DebuggerWindowTest, LoadSymbolsNamesTheListingOrSaysWhyNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char* name, const char* text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return dir.filePath(name);
    };
    const QString bad = write("notes.txt", "this is not a symbol file\n");
    const QString good = write("prog.lbl", "start: equ $5000\nsub1: equ $5010\n");
    place(0x5000, "\xCD\x10\x50"); // CALL 5010h
    open_at(0x5000);
    const auto choosing = [](const QString& path) {
        return replying(QMessageBox::Yes, path, true);
    };

    answering_modals(choosing(bad), [] { press(1006); });
    EXPECT_FALSE(control<QLabel>(1009)->isHidden());
    EXPECT_FALSE(control<QLabel>(1009)->text().isEmpty());
    EXPECT_TRUE(lines(971)[0].startsWith("5000  CD1050"));

    answering_modals(choosing(good), [] { press(1006); });
    EXPECT_TRUE(control<QLabel>(1009)->isHidden());
    EXPECT_EQ(lines(971)[0], "5000  start:");
    EXPECT_TRUE(lines(971)[1].endsWith("\tsub1")) << lines(971)[1].toStdString();
}

// Trace to file: a count that is no number is said and makes no file; a count of 2 writes the
// two instructions stepped, the file named once the count is reached.
TEST_F(DebuggerWindowTest, TraceToFileWritesTheInstructionsStepped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("steps.trace");
    place(0x5000, "\x3E\x42\x06\x07\x00"); // LD A,42h; LD B,07h; NOP
    open_at(0x5000);
    const auto choosing = [&] { return replying(QMessageBox::Yes, path, true); };

    set_field(1303, "two");
    answering_modals(choosing(), [] { press(1302); });
    EXPECT_FALSE(control<QLabel>(1305)->isHidden());
    EXPECT_FALSE(control<QAbstractButton>(1304)->isEnabled());

    set_field(1303, "2");
    answering_modals(choosing(), [] { press(1302); });
    EXPECT_TRUE(control<QLabel>(1305)->isHidden());
    EXPECT_TRUE(control<QAbstractButton>(1304)->isEnabled()) << "Stop trace while it runs";
    EXPECT_FALSE(QFile::exists(path));
    press(1001);
    press(1001);
    EXPECT_FALSE(control<QAbstractButton>(1304)->isEnabled());
    QFile trace(path);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QStringList written =
        QString::fromLatin1(trace.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written[0].startsWith("5000  3E 42")) << written[0].toStdString();
    EXPECT_TRUE(written[1].startsWith("5002  06 07")) << written[1].toStdString();
}

} // namespace
