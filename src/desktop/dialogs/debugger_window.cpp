// The debugger window. The logic (debugger/debugger.h) does the work and leaves texts and lines
// in debugger.view; this window only reads its fields for the logic, copies the changed
// groups of the view into its widgets, and runs the 100 ms timer.
#include "dialogs/debugger_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/clipboard.h"
#include "debugger/debugger.h"
#include "debugger/listing.h"
#include "debugger/memory_view.h"
#include "debugger/video_view.h"
#include "dialogs/file_dialog.h"
#include "ef9345/chargen.h"
#include "platform/qt_text.h"
#include "system/debugger_commands.h"
#include "system/scheduler.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

// Control numbers of the fields, in the order of the DebuggerView arrays.
constexpr int kRegisterIds[DEBUGGER_REGISTER_FIELDS] = {
    911, 912, 913, 914, 917, 918, 919, 920, 921, 922, 923, 924, 925, 915, 916,
};
constexpr int kCycleIds[DEBUGGER_CYCLE_FIELDS] = {991, 992, 993};
// Entry i belongs to debugger_ef9345_labels[i] and to view.ef9345[i]. The numbers jump from 987 to
// 900, so a control's number has to be looked up here and cannot be computed from its index.
constexpr int kEf9345Ids[DEBUGGER_EF9345_FIELDS] = {
    980, 981, 982, 983, 984, 985, 986, 987, 900, 901, 902, 903, 904, 905, 906,
};

// Other control numbers.
enum Control {
    // Each number, written in decimal, becomes the Qt object name of its control. Some are bases
    // to which an index is added: id_first_mode takes 935 to 938, id_video_registers 1400 to 1403
    // and id_first_glyph_sheet 1404 to 1409. A new control must stay out of those ranges.
    id_registers_group = 910,
    id_execution_group = 930,
    id_breakpoint_label = 931,
    id_breakpoint = 932,
    id_exec = 933,
    id_stop = 934,
    id_first_mode = 935, // 935-938: Inactive, Static, Next step, Next line
    id_lower_group = 940,
    id_dump_code = 941,
    id_dump_bytes = 942,
    id_dump_address_label = 943,
    id_dump_address = 944,
    id_refresh = 945,
    id_value_label = 946,
    id_value = 947,
    id_modify = 948,
    id_load_address_label = 949,
    id_load_address = 950,
    id_load_binary = 951,
    id_fill_byte_label = 952,
    id_fill_byte = 953,
    id_load_4k = 954,
    id_help_text = 956,
    id_ef9345_group = 958,
    id_vram = 959,
    id_ports_group = 960,
    id_ports = 961,
    id_code_group = 970,
    id_code = 971,
    id_cycles_group = 990,
    // Above the tabs: the checked runs, the symbols and what the last stop says.
    id_step_into = 1001,
    id_step_over = 1002,
    id_step_out = 1003,
    id_run_to_cursor = 1004,
    id_continue = 1005,
    id_load_symbols = 1006,
    id_stop_reason = 1007,
    id_stopwatch = 1008,
    id_symbols_error = 1009,
    id_tabs = 1010,
    id_run_to_error = 1011,
    // The memory views' tab; each view's page names its controls 1120-1126.
    id_memory_views = 1100,
    id_new_view = 1101,
    id_close_view = 1102,
    // These names repeat on each page of the memory views, so a lookup by name has to start from
    // the page, as show_memory() and memory_cell_edited() do. Started from the window, it could
    // return the control of another view.
    id_view_follow = 1120,
    id_view_follow_button = 1121,
    id_view_search = 1122,
    id_view_search_button = 1123,
    id_view_search_back = 1124,
    id_view_error = 1125,
    id_view_table = 1126,
    // The breakpoints' tab.
    id_breakpoint_list = 1200,
    id_breakpoint_line = 1201,
    id_breakpoint_add = 1202,
    id_breakpoint_replace = 1203,
    id_breakpoint_remove = 1204,
    id_breakpoint_error = 1205,
    id_breakpoint_log = 1206,
    // The stop's tab.
    id_history = 1300,
    id_call_stack = 1301,
    id_trace_start = 1302,
    id_trace_count = 1303,
    id_trace_stop = 1304,
    id_trace_error = 1305,
    // The video chip's tab: lists, then the six glyph sheets (four blocks, then the user
    // set and the quadrichromes) and the beam's row.
    id_video_registers = 1400,
    id_video_memory = 1401,
    id_video_characters = 1402,
    id_video_attributes = 1403,
    id_first_glyph_sheet = 1404,
    id_beam_row = 1410,
};

// Pixels a glyph sheet's pixel is drawn as, each way: the user-defined sets, the blocks.
constexpr int kUserSheetZoom = 2;
// build_video_tab() fixes the size of the labels with these zooms and show_video() scales the
// images with them. Both must pick the same zoom for a sheet, or the picture no longer fits its
// label.
constexpr int kBlockSheetZoom = 1;
// Colours of a glyph sheet (lit and clear pixels), and the background of a byte a run changed.
constexpr QRgb kGlyphLit = 0xFF000000;
constexpr QRgb kGlyphClear = 0xFFFFFFFF;
// A QRgb reads 0xAARRGGBB: opaque, full red, with green and blue at C8, which makes a pale red
// that black digits stay readable on.
constexpr QRgb kChangedByte = 0xFFFFC8C8;
// Rows the lists of the other tabs show at first.
constexpr int kTabListRows = 12;
// Characters of the field a breakpoint line is typed in, and of the other text fields.
constexpr int kLineFieldChars = 40;
constexpr int kTextFieldChars = 16;

// Messages of the window's own texts.
constexpr Msg kTitleMessage = Msg::debugger_caption;
constexpr Msg kWarningTitleMessage = Msg::warning_caption;
constexpr Msg kConfirmTitleMessage = Msg::confirm_caption;
constexpr Msg kCopyQuestionMessage = Msg::copy_to_clipboard_question;

// Tab stops of the lists, in quarters of the list font's character width (the dump lists one
// stop every 2.5 characters, the port list every 2.75, the disassembly lists every 8).
constexpr int kDumpTabQuarters = 10;
constexpr int kPortTabQuarters = 11;
constexpr int kCodeTabQuarters = 32;

// Rows each list shows when the window has its first size, and the fewest rows a list keeps
// when the window is made smaller (the port list always shows its three lines).
constexpr int kPortRows = 3;
constexpr int kCodeRows = 10;
constexpr int kDumpRows = 10;
constexpr int kVramRows = 7;
constexpr int kFewestRows = 3;

// The list font: a fixed-pitch face about 14 pixels high and 8 wide.
constexpr int kListFontPixels = 13;
// Digits an edit field is wide enough for: addresses and bytes, and the decimal counters.
constexpr int kHexFieldChars = 5;
constexpr int kDecimalFieldChars = 9;
// Characters of the widest operands a disassembly line can have.
constexpr int kWidestOperands = 14;

// Gives the logic one byte per character; characters outside Latin-1 do not survive the
// conversion. The result is a temporary, so the field_text(x).c_str() arguments used below are
// valid until the call they are passed to has returned, and no longer.
std::string field_text(const QLineEdit* edit)
{
    return edit->text().toLatin1().toStdString();
}

QFont list_font()
{
    // Where this face is missing, the typewriter hint and the fixed pitch steer Qt to a similar
    // one. The pitch matters: LineList works out its widths and tab stops from the width of a
    // single digit.
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(kListFontPixels);
    f.setWeight(QFont::Normal);
    return f;
}

// Width of a line with its tabs expanded to the stops, in pixels (fixed-pitch font).
qreal expanded_width(const std::string& line, qreal char_width, qreal tab)
{
    // A tab goes to the next stop strictly beyond x. With stops every 20 pixels, x = 16 moves to
    // 20, while x = 20, already on a stop, moves on to 40.
    qreal x = 0;
    for (char c : line) {
        if (c == '\t')
            x = (static_cast<int>(x / tab) + 1) * tab;
        else
            x += char_width;
    }
    return x;
}

// Draws a list line with its tab-separated fields at the list's tab stops.
class TabbedLineDelegate : public QStyledItemDelegate {
public:
    // The size is worked out once by LineList from its font and its widest line, and is then given
    // for each row whatever its text.
    TabbedLineDelegate(QObject* parent, qreal tab, QSize size)
        : QStyledItemDelegate(parent), tab_(tab), size_(size)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // Painting takes two passes. The style first draws the item with its text removed, which
        // gives the background, the selection and the focus mark; the text is then drawn here,
        // because the tab stops have to be passed in a QTextOption.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString line = opt.text;
        opt.text.clear();
        // The option may come without a widget; the application's style then stands in.
        QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        // The view goes on using the same painter for its other rows, so the font and pen set here
        // must not leak out.
        painter->save();
        painter->setFont(opt.font);
        const bool enabled = opt.state & QStyle::State_Enabled;
        const bool selected = opt.state & QStyle::State_Selected;
        // The style drew the background from the same state, so the text colour has to follow both
        // the enabled and the selected flag, or selected text could vanish into its highlight.
        painter->setPen(opt.palette.color(enabled ? QPalette::Normal : QPalette::Disabled,
                                          selected ? QPalette::HighlightedText : QPalette::Text));
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        // Rows are one line high: a text wider than the row must not fold onto a second line.
        layout.setWrapMode(QTextOption::NoWrap);
        layout.setTabStopDistance(tab_);
        painter->drawText(QRectF(opt.rect).adjusted(kMargin, 0, 0, 0), line, layout);
        painter->restore();
    }

    // Independent of the index, which is what allows LineList to declare uniform item sizes.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return size_; }

    static constexpr int kMargin = 2; // pixels left of the text

private:
    qreal tab_;  // distance between tab stops, pixels
    QSize size_; // every line's size
};

// One of the five lists: lines of text, a fixed-pitch font, extended multiple selection.
class LineList : public QListView {
public:
    // `widest` is a line as long as the longest this list shows.
    LineList(QWidget* parent, int id, int tab_quarters, const std::string& widest, int rows)
        : QListView(parent)
    {
        // The order matters here: the font is set before the metrics are taken from it, and the
        // metrics give the size handed to the delegate.
        setObjectName(QString::number(id));
        setFont(list_font());
        setModel(model_);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Lets the view measure one row and reuse the result for the others. This holds as long as
        // the delegate returns the same size for all of them.
        setUniformItemSizes(true);

        const QFontMetricsF metrics(font());
        const qreal char_width = metrics.horizontalAdvance(QLatin1Char('0'));
        // With a character 8 pixels wide, 10 quarters put a stop every 20 pixels, 11 every 22 and
        // 32 every 64.
        const qreal tab = char_width * tab_quarters / 4.0;
        // Adding 0.999 before the cast rounds up, so 163.2 pixels become 164 and the last
        // character is not cut. The margin is counted twice, for the left and the right side,
        // though the delegate applies it on the left.
        const int width = static_cast<int>(expanded_width(widest, char_width, tab) + 0.999) +
                          2 * TabbedLineDelegate::kMargin;
        const int height = static_cast<int>(metrics.height() + 0.999) + 1;
        // A view does not take ownership of its delegate; being a child of the list is what frees
        // it.
        setItemDelegate(new TabbedLineDelegate(this, tab, QSize(width, height)));

        const int frame = 2 * frameWidth();
        // The scroll bar's width is reserved even while it is not shown, so its arrival does not
        // cover the end of the widest line.
        setMinimumWidth(width + frame + verticalScrollBar()->sizeHint().width());
        // Two heights come out of the same row count: the preferred one, returned by sizeHint(),
        // and the least one. With rows 17 pixels high, a list asked to show 10 rows prefers 170
        // pixels plus the frame but can shrink to 51 plus the frame.
        rows_height_ = height * rows + frame;
        setMinimumHeight(height * std::min(rows, kFewestRows) + frame);
    }

    // The layouts and the first size of the window start from this hint, which is why a list opens
    // with the number of rows it was asked for.
    QSize sizeHint() const override { return QSize(minimumWidth(), rows_height_); }

    // Replaces the lines; the first one is selected.
    void set_lines(const std::vector<std::string>& lines)
    {
        // The model's content is replaced as a whole, so the earlier selection and scroll position
        // are lost. A caller that wants another position sets it afterwards, as show_stop() does
        // for the history.
        QStringList list;
        list.reserve(static_cast<qsizetype>(lines.size()));
        for (const std::string& s : lines)
            list << QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
        model_->setStringList(list);
        // Row 0 exists only in a list that has lines. Selecting it gives Run to cursor and the
        // copy command a line to work on before the user clicks anything.
        if (!list.isEmpty())
            selectionModel()->setCurrentIndex(model_->index(0),
                                              QItemSelectionModel::ClearAndSelect);
        scrollToTop();
    }

    // The selected lines, in list order.
    std::vector<std::string> selected_lines() const
    {
        // The selection model may give the rows in the order they were picked; sorting makes the
        // copied text follow the list, and makes the first line returned the topmost one.
        QModelIndexList rows = selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        std::vector<std::string> lines;
        lines.reserve(static_cast<size_t>(rows.size()));
        for (const QModelIndex& i : rows)
            lines.push_back(model_->data(i, Qt::DisplayRole).toString().toLatin1().toStdString());
        return lines;
    }

private:
    // Created by the member initialiser, so it already exists when the constructor's body calls
    // setModel(). As a child of the list it is freed with it.
    QStringListModel* model_ = new QStringListModel(this); // the lines
    int rows_height_ = 0;                                  // height that shows the rows asked for
};

// A field whose Return is its own: returnPressed, without the dialog's default button.
class ReturnField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QLineEdit emits returnPressed but leaves the Return key unaccepted, so the event would
        // travel on to the dialog and press its default button, Exec. The acceptance has to come
        // after this call, which would otherwise undo it.
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
    }
};

// A modeless dialog over the debugger's state. A handler typically reads fields, calls a debugger_
// command with their text and then calls refresh(), which copies back the groups that the command
// marked as changed. Closing goes through finish(), reached from closeEvent() and again from the
// destructor, where the second pass does not close the debugger again.
class DebuggerWindow : public QDialog {
public:
    DebuggerWindow(QWidget* parent, Vg5000& m);
    ~DebuggerWindow() override;
    // Copies the changed groups of debugger.view, then starts or stops the run timer.
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the window as its close box does.
    void reject() override { close(); }

private:
    QGroupBox* add_group(int id, const QString& title);
    // keeps_return: Return acts on the field alone (returnPressed), not on Exec as well.
    QLineEdit* add_edit(int id, int chars, bool keeps_return = false);
    QLabel* add_label(int id, const QString& label);
    QPushButton* add_button(int id, int message);
    LineList* add_list(int id, int tab_quarters, const std::string& widest, int rows);
    // A label and its edit field, placed side by side in a grid.
    QLineEdit* add_field(QGridLayout* grid, int row, int column, const QString& label, int id,
                         int chars);

    // Each of these four makes a group box and puts it into set cells of the processor tab's grid:
    // rows 0 and 1 for the registers, cycles and ports, 2 for the code and execution, 3 for
    // memory, 4 for the EF9345. The constructor adds the hint in row 5 and the stretch of rows 2
    // to 4, so moving a group means changing it there as well.
    void build_registers(QGridLayout* top);
    void build_execution(QGridLayout* top);
    void build_lower_group(QGridLayout* top);
    void build_ef9345(QGridLayout* top);
    // The functions that return a widget leave placing it to the caller: the constructor puts the
    // run row above the tabs and makes each other one a tab.
    QWidget* build_run_row();
    QWidget* build_memory_tab();
    QWidget* build_breakpoints_tab();
    QWidget* build_stop_tab();
    QWidget* build_video_tab();
    // A page of the memory views' tab, and its controls.
    QWidget* add_memory_page();
    // Copies the memory views, the stop's group and the video chip into their widgets.
    void show_memory();
    void show_stop();
    void show_video();
    // A label that says why a field was refused (empty and hidden when nothing was).
    QLabel* add_error_label(int id);
    static void set_error(QLabel* label, const std::string& text);

    void run_to_cursor_pressed();
    void load_symbols_pressed();
    void trace_pressed();
    void memory_cell_edited(int view, int row, int column);

    void exec_pressed();
    void load_binary_pressed();
    void copy_selection(const LineList* list);
    void run_timer_tick();
    // Closes the debugger once, keeping the lower fields, and forgets this window.
    void finish();

    // Filled by the build functions in the order of the matching view arrays, so refresh() can
    // copy index by index.
    QLineEdit* registers_[DEBUGGER_REGISTER_FIELDS] = {};
    QLineEdit* cycles_[DEBUGGER_CYCLE_FIELDS] = {};
    QLineEdit* ef9345_[DEBUGGER_EF9345_FIELDS] = {};
    QLineEdit* breakpoint_ = nullptr;        // 932
    QLineEdit* dump_address_ = nullptr;      // 944
    QLineEdit* value_ = nullptr;             // 947
    QLineEdit* load_address_ = nullptr;      // 950
    QLineEdit* fill_byte_ = nullptr;         // 953
    LineList* ports_ = nullptr;              // 961
    LineList* code_ = nullptr;               // 971
    LineList* dump_code_ = nullptr;          // 941
    LineList* dump_bytes_ = nullptr;         // 942
    LineList* vram_ = nullptr;               // 959
    // The group keeps the radio buttons exclusive and maps a button to its mode, but does not own
    // them. checkedId() gives -1 when none is checked.
    QButtonGroup modes_;                     // radio buttons 935-938 by mode 0-3
    QLabel* stop_reason_ = nullptr;          // 1007
    QLabel* stopwatch_ = nullptr;            // 1008
    QLabel* symbols_error_ = nullptr;        // 1009
    QLabel* run_to_error_ = nullptr;         // 1011
    // Set by the constructor to the listing at PC and afterwards moved between that one and the
    // dump's disassembly, so it is not null once the window is built.
    LineList* cursor_list_ = nullptr;        // the listing last clicked: where Run to cursor goes
    // The place of a page is the index of its view in debugger.view.memory; show_memory() keeps
    // the two counts equal.
    QTabWidget* memory_views_ = nullptr;     // 1100, a page per view
    QListWidget* breakpoint_list_ = nullptr; // 1200
    QLineEdit* breakpoint_line_ = nullptr;   // 1201
    QLabel* breakpoint_error_ = nullptr;     // 1205
    LineList* breakpoint_log_ = nullptr;     // 1206
    LineList* history_ = nullptr;            // 1300
    LineList* call_stack_ = nullptr;         // 1301
    QLineEdit* trace_count_ = nullptr;       // 1303
    QLabel* trace_error_ = nullptr;          // 1305
    QPushButton* trace_stop_ = nullptr;      // 1304
    LineList* video_lists_[4] = {};          // 1400-1403
    QLabel* glyph_sheets_[6] = {};           // 1404-1409
    QLabel* beam_row_ = nullptr;             // 1410
    // Storing an item in a table emits cellChanged just as typing does. This flag is how
    // memory_cell_edited() tells the two apart; without it, a refresh would write the displayed
    // bytes back into memory.
    bool filling_memory_ = false;            // the tables are being filled, not edited
    QTimer run_timer_;                       // calls debugger_timer_tick while running
    bool finished_ = false;                  // the debugger has been closed for this window
    // Must outlive the window, since the destructor may still close the debugger through it.
    Vg5000& m_;                              // the machine debugged
};

// The one window, nullptr while closed.
DebuggerWindow* open_window = nullptr;

// Lines as wide as the widest of each kind of list.
std::string widest_dump_line()
{
    // The line is made by debugger_dump_line() itself, so the width reserved for the lists follows
    // any change to that function's format.
    const uint8_t bytes[DEBUGGER_DUMP_LINE_BYTES] = {'W', 'W', 'W', 'W', 'W', 'W', 'W', 'W',
                                                     'W', 'W', 'W', 'W', 'W', 'W', 'W', 'W'};
    return debugger_dump_line(0xFFFF, bytes);
}

std::string widest_code_line()
{
    // With stops every 8 characters, the first part takes 15 characters and its tab leads to 16,
    // the seven letters reach 23 and their tab leads to 24, and the 14 characters of operands end
    // at 38. The space before the first tab counts towards the 15.
    return "FFFF  DDCB05FE \t" + std::string(7, 'W') + "\t" + std::string(kWidestOperands, 'W');
}

DebuggerWindow::DebuggerWindow(QWidget* parent, Vg5000& m) : QDialog(parent), m_(m)
{
    // The window is made with new and frees itself once closed. That can happen while a dialog
    // opened from one of its handlers runs an event loop, hence the QPointer checks after those
    // dialogs.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ui_text(kTitleMessage));
    setSizeGripEnabled(true);

    auto* whole = new QVBoxLayout(this);
    whole->addWidget(build_run_row());
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QString::number(id_tabs));
    whole->addWidget(tabs, 1);
    auto* processor = new QWidget(tabs);
    auto* top = new QGridLayout(processor);
    top->setContentsMargins(0, 0, 0, 0);
    // These four calls also set the member pointers; code_ and dump_code_ are used further down in
    // this constructor, so they must run first.
    build_registers(top);
    build_execution(top);
    build_lower_group(top);
    build_ef9345(top);
    QLabel* help = add_label(id_help_text, ui_text(Msg::debugger_copy_hint));
    help->setWordWrap(true);
    top->addWidget(help, 5, 0, 1, 2);
    tabs->addTab(processor, ui_text(Msg::debugger_tab_processor));
    tabs->addTab(build_memory_tab(), ui_text(Msg::debugger_tab_memory));
    tabs->addTab(build_breakpoints_tab(), ui_text(Msg::debugger_tab_breakpoints));
    tabs->addTab(build_stop_tab(), ui_text(Msg::debugger_tab_stop));
    tabs->addTab(build_video_tab(), ui_text(Msg::debugger_tab_video));
    // Gives Run to cursor a listing to read before the user has clicked in either.
    cursor_list_ = code_;
    code_->setFocus(); // the listing, where the tabs' Alt keys and Run to cursor act
    for (LineList* listing : {code_, dump_code_})
        connect(listing, &QAbstractItemView::clicked, this,
                [this, listing] { cursor_list_ = listing; });
    // Extra height goes to the three rows that hold lists, shared 1:2:1 in favour of the memory
    // group.
    top->setRowStretch(2, 1);
    top->setRowStretch(3, 2);
    top->setRowStretch(4, 1);
    top->setColumnStretch(1, 1);

    // Only the interval is set here; refresh() starts and stops the timer according to the
    // debugger's state.
    run_timer_.setInterval(DEBUGGER_TICK_MS);
    connect(&run_timer_, &QTimer::timeout, this, [this] { run_timer_tick(); });
}

DebuggerWindow::~DebuggerWindow()
{
    // Needed when the window is destroyed without a close event, for instance together with its
    // parent. The edit fields that finish() reads still exist at this point, because Qt deletes
    // child widgets after this body has run.
    finish();
}

QGroupBox* DebuggerWindow::add_group(int id, const QString& title)
{
    auto* g = new QGroupBox(title, this);
    g->setObjectName(QString::number(id));
    return g;
}

QLineEdit* DebuggerWindow::add_edit(int id, int chars, bool keeps_return)
{
    // Both kinds are used through QLineEdit; the difference lies in whether Return also reaches
    // the dialog's default button.
    auto* e = keeps_return ? new ReturnField(this) : new QLineEdit(this);
    e->setObjectName(QString::number(id));
    const QFontMetrics metrics(e->font());
    // The width is fixed, so that layouts do not stretch the field. With digits and an average
    // character 8 pixels wide, a field of 5 digits gets 40 + 16 + 4 = 60 pixels.
    e->setFixedWidth(metrics.horizontalAdvance(QString(chars, QLatin1Char('0'))) +
                     2 * metrics.averageCharWidth() + 4);
    return e;
}

QLabel* DebuggerWindow::add_label(int id, const QString& label)
{
    auto* l = new QLabel(label, this);
    // Zero marks a plain caption that nothing looks up by name; it stays unnamed, so captions do
    // not share a name.
    if (id != 0)
        l->setObjectName(QString::number(id));
    return l;
}

QPushButton* DebuggerWindow::add_button(int id, int message)
{
    auto* b = new QPushButton(ui_text(message), this);
    b->setObjectName(QString::number(id));
    return b;
}

LineList* DebuggerWindow::add_list(int id, int tab_quarters, const std::string& widest, int rows)
{
    auto* list = new LineList(this, id, tab_quarters, widest, rows);
    // Connected here, so each list made through this function copies its selected lines on a
    // double click.
    connect(list, &QAbstractItemView::doubleClicked, this, [this, list] { copy_selection(list); });
    return list;
}

QLineEdit* DebuggerWindow::add_field(QGridLayout* grid, int row, int column, const QString& label,
                                     int id, int chars)
{
    // Takes two columns, the caption's and the next one, which is why callers step their column by
    // two. As buddy of the field, a caption with an Alt key in its text moves the focus there.
    QLabel* l = add_label(0, label);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLineEdit* e = add_edit(id, chars);
    l->setBuddy(e);
    grid->addWidget(l, row, column);
    grid->addWidget(e, row, column + 1);
    return e;
}

// Top row: the registers on the left; the counters and the port latches on the right.
void DebuggerWindow::build_registers(QGridLayout* top)
{
    QGroupBox* registers = add_group(id_registers_group, ui_text(Msg::debugger_registers));
    auto* grid = new QGridLayout(registers);
    // Four pairs to a row: index 6 goes to row 1, with its caption in column 4 and its field in
    // column 5.
    for (int i = 0; i < DEBUGGER_REGISTER_FIELDS; ++i)
        registers_[i] =
            add_field(grid, i / 4, 2 * (i % 4), QString::fromLatin1(debugger_register_labels[i]),
                      kRegisterIds[i], kHexFieldChars);
    top->addWidget(registers, 0, 0, 2, 1);

    QGroupBox* cycles = add_group(id_cycles_group, QStringLiteral("Cycles"));
    auto* row = new QGridLayout(cycles);
    for (int i = 0; i < DEBUGGER_CYCLE_FIELDS; ++i)
        cycles_[i] = add_field(row, 0, 2 * i, QString::fromLatin1(debugger_cycle_labels[i]),
                               kCycleIds[i], kDecimalFieldChars);
    // The empty column after the last pair takes the spare width, so the pairs stay together on
    // the left.
    row->setColumnStretch(2 * DEBUGGER_CYCLE_FIELDS, 1);
    top->addWidget(cycles, 0, 1);

    QGroupBox* ports = add_group(id_ports_group, ui_text(Msg::debugger_ports));
    auto* box = new QVBoxLayout(ports);
    ports_ = add_list(id_ports, kPortTabQuarters, widest_dump_line(), kPortRows);
    // Replaces the range of heights that the list's constructor allowed. Since the scroll bar is
    // turned off next, a list that could shrink would leave lines out of sight.
    ports_->setFixedHeight(ports_->sizeHint().height()); // kPortRows: the three lines
    ports_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->addWidget(ports_);
    top->addWidget(ports, 1, 1);
}

// Second row: the disassembly at PC, and the execution controls.
void DebuggerWindow::build_execution(QGridLayout* top)
{
    QGroupBox* code = add_group(id_code_group, ui_text(Msg::debugger_disassembly_at_pc));
    auto* code_box = new QVBoxLayout(code);
    code_ = add_list(id_code, kCodeTabQuarters, widest_code_line(), kCodeRows);
    code_box->addWidget(code_);
    top->addWidget(code, 2, 0);

    QGroupBox* execution = add_group(id_execution_group, ui_text(Msg::debugger_execution));
    auto* grid = new QGridLayout(execution);
    QLabel* label = add_label(id_breakpoint_label, ui_text(Msg::debugger_breakpoint));
    breakpoint_ = add_edit(id_breakpoint, kHexFieldChars);
    label->setBuddy(breakpoint_);
    grid->addWidget(label, 0, 0);
    grid->addWidget(breakpoint_, 0, 1);
    QPushButton* exec = add_button(id_exec, 98);
    // Return in an ordinary field of this window therefore presses Exec. Fields made with
    // keeps_return hold the key back.
    exec->setDefault(true);
    QPushButton* stop = add_button(id_stop, 99);
    grid->addWidget(exec, 1, 0);
    grid->addWidget(stop, 1, 1);
    connect(exec, &QPushButton::clicked, this, [this] { exec_pressed(); });
    connect(stop, &QPushButton::clicked, this, [this] {
        debugger_stop(m_);
        refresh();
    });
    // The mode gives everything else about its button: mode 2 takes message 102, control number
    // 937 and row 2 of the grid, and is the id that exec_pressed() gets back from the group. The
    // messages and the mode values must keep the same order.
    for (int mode = DEBUGGER_INACTIVE; mode <= DEBUGGER_NEXT_LINE; ++mode) {
        auto* radio = new QRadioButton(ui_text(100 + mode), this);
        radio->setObjectName(QString::number(id_first_mode + mode));
        modes_.addButton(radio, mode);
        grid->addWidget(radio, mode, 3);
    }
    // Column 2 stays empty, as a gap between the buttons and the modes; column 4 and the row under
    // the last mode take the spare room.
    grid->setColumnMinimumWidth(2, QFontMetrics(font()).averageCharWidth() * 4);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(DEBUGGER_NEXT_LINE + 1, 1);
    top->addWidget(execution, 2, 1);
}

// Third row: disassembly and dump from an address, with the patch and load commands.
void DebuggerWindow::build_lower_group(QGridLayout* top)
{
    QGroupBox* lower = add_group(id_lower_group, ui_text(Msg::debugger_memory));
    auto* grid = new QGridLayout(lower);
    dump_code_ = add_list(id_dump_code, kCodeTabQuarters, widest_code_line(), kDumpRows);
    dump_bytes_ = add_list(id_dump_bytes, kDumpTabQuarters, widest_dump_line(), kDumpRows);
    grid->addWidget(dump_code_, 0, 0);
    grid->addWidget(dump_bytes_, 0, 1);
    grid->setColumnStretch(1, 1);

    // Two lines of label, field and button pairs: Address/Refresh and Value/Modify, then
    // Address/Load binary file and Byte/Load 4Kbytes.
    auto* fields = new QGridLayout;
    // One row of the table below. The last member points at the window's own pointer, which the
    // loop fills with the field it creates.
    struct Command {
        int label_id, message, field_id, chars, button_id, button_message;
        QLineEdit** field;
    };
    // clang-format off
    const Command commands[4] = {
        {id_dump_address_label, 105, id_dump_address, kHexFieldChars, id_refresh, 107, &dump_address_},
        {id_value_label, 106, id_value, kHexFieldChars, id_modify, 108, &value_},
        {id_load_address_label, 105, id_load_address, kHexFieldChars, id_load_binary, 109, &load_address_},
        {id_fill_byte_label, 110, id_fill_byte, kHexFieldChars, id_load_4k, 111, &fill_byte_},
    };
    // clang-format on
    QPushButton* buttons[4];
    // Each command takes three columns and the next one is a gap, so command 3 (the last) goes to
    // row 1, columns 4 to 6. The connections after the loop refer to buttons by their place in the
    // table, so reordering the table means reordering them too.
    for (int i = 0; i < 4; ++i) {
        const Command& c = commands[i];
        const int row = i / 2;
        const int column = (i % 2) * 4;
        QLabel* label = add_label(c.label_id, ui_text(c.message));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *c.field = add_edit(c.field_id, c.chars);
        label->setBuddy(*c.field);
        buttons[i] = add_button(c.button_id, c.button_message);
        fields->addWidget(label, row, column);
        fields->addWidget(*c.field, row, column + 1);
        fields->addWidget(buttons[i], row, column + 2);
    }
    fields->setColumnMinimumWidth(3, QFontMetrics(font()).averageCharWidth() * 4);
    fields->setColumnStretch(8, 1);
    grid->addLayout(fields, 1, 0, 1, 2);

    // The fields are read when the button is pressed, not when it is connected.
    connect(buttons[0], &QPushButton::clicked, this, [this] {
        debugger_refresh(m_, field_text(dump_address_).c_str());
        refresh();
    });
    // Modify shares the address field of Refresh, while the two load commands share the other
    // address field; mixing them up would write to a place the user did not name.
    connect(buttons[1], &QPushButton::clicked, this, [this] {
        debugger_modify(m_, field_text(dump_address_).c_str(), field_text(value_).c_str());
        refresh();
    });
    connect(buttons[2], &QPushButton::clicked, this, [this] { load_binary_pressed(); });
    connect(buttons[3], &QPushButton::clicked, this, [this] {
        debugger_load_4k(m_, field_text(load_address_).c_str(), field_text(fill_byte_).c_str());
        refresh();
    });
    top->addWidget(lower, 3, 0, 1, 2);
}

// Fourth row: the EF9345 registers and the whole video memory.
void DebuggerWindow::build_ef9345(QGridLayout* top)
{
    QGroupBox* group = add_group(id_ef9345_group, QStringLiteral("EF9345"));
    auto* row = new QHBoxLayout(group);
    auto* fields = new QGridLayout;
    for (int i = 0; i < DEBUGGER_EF9345_FIELDS; ++i)
        ef9345_[i] =
            add_field(fields, i / 4, 2 * (i % 4), QString::fromLatin1(debugger_ef9345_labels[i]),
                      kEf9345Ids[i], kHexFieldChars);
    // The fifteen fields fill rows 0 to 3, four to a row; row 4, which is empty, takes the spare
    // height and keeps them at the top.
    fields->setRowStretch(DEBUGGER_EF9345_FIELDS / 4 + 1, 1);
    row->addLayout(fields);
    vram_ = add_list(id_vram, kDumpTabQuarters, widest_dump_line(), kVramRows);
    row->addWidget(vram_, 1);
    top->addWidget(group, 4, 0, 1, 2);
}

QLabel* DebuggerWindow::add_error_label(int id)
{
    // Wraps long messages instead of widening the window, and starts hidden. A child hidden
    // explicitly stays hidden when the window is shown, so no label appears until set_error()
    // gives it a text.
    QLabel* l = add_label(id, QString());
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    l->hide();
    return l;
}

void DebuggerWindow::set_error(QLabel* label, const std::string& text)
{
    label->setText(QString::fromStdString(text));
    // An empty text hides the label, so that it takes no room in its layout. Passing the view's
    // current text on each refresh is thus enough to clear an old error.
    label->setVisible(!text.empty());
}

// Above the tabs: the checked runs' buttons, Load symbols, and what the last stop says.
QWidget* DebuggerWindow::build_run_row()
{
    auto* row = new QWidget(this);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each with the key the usual debuggers give it, shown in its tip.
    struct Button {
        int id;
        Msg message;
        // The four commands take the machine and nothing else, so a single loop can create and
        // connect their buttons.
        void (*command)(Vg5000&);
        QKeySequence key;
    };
    const Button buttons[] = {
        {id_step_into, Msg::debugger_step_into, debugger_step_into, QKeySequence(Qt::Key_F7)},
        {id_step_over, Msg::debugger_step_over, debugger_step_over, QKeySequence(Qt::Key_F8)},
        {id_step_out, Msg::debugger_step_out, debugger_step_out,
         QKeySequence(Qt::SHIFT | Qt::Key_F8)},
        {id_continue, Msg::debugger_continue, debugger_continue, QKeySequence(Qt::Key_F5)},
    };
    auto give_key = [](QPushButton* button, const QKeySequence& key) {
        // A button's shortcut works from anywhere in the window, whichever tab is in front.
        button->setShortcut(key);
        button->setToolTip(key.toString(QKeySequence::NativeText));
    };
    int column = 0;
    for (const Button& b : buttons) {
        QPushButton* button = add_button(b.id, static_cast<int>(b.message));
        // In a dialog, a button with autoDefault becomes the default one while it has the focus.
        // Turning this off leaves Return to Exec.
        button->setAutoDefault(false);
        give_key(button, b.key);
        grid->addWidget(button, 0, column++);
        // The function pointer is copied into the lambda: b refers to a local array that no longer
        // exists when the button is pressed.
        connect(button, &QPushButton::clicked, this, [this, command = b.command] {
            command(m_);
            refresh();
        });
    }
    QPushButton* to_cursor =
        add_button(id_run_to_cursor, static_cast<int>(Msg::debugger_run_to_cursor));
    to_cursor->setAutoDefault(false);
    give_key(to_cursor, QKeySequence(Qt::Key_F4));
    grid->addWidget(to_cursor, 0, column++);
    connect(to_cursor, &QPushButton::clicked, this, [this] { run_to_cursor_pressed(); });
    QPushButton* symbols =
        add_button(id_load_symbols, static_cast<int>(Msg::debugger_load_symbols));
    symbols->setAutoDefault(false);
    grid->addWidget(symbols, 0, column++);
    connect(symbols, &QPushButton::clicked, this, [this] { load_symbols_pressed(); });
    // Six buttons have been placed, so column is 6 here, the first free one, and takes the spare
    // width.
    grid->setColumnStretch(column, 1);

    auto* stopwatch_label = add_label(0, ui_text(Msg::debugger_stopwatch));
    stopwatch_ = add_label(id_stopwatch, QString());
    stopwatch_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stop_reason_ = add_label(id_stop_reason, QString());
    stop_reason_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(stopwatch_label, 1, 0);
    grid->addWidget(stopwatch_, 1, 1, 1, 2);
    // With column at 6, this spans the four columns 3 to 6; the error labels below span all seven,
    // 0 to 6. The spans therefore adapt when a button is added to the row.
    grid->addWidget(stop_reason_, 1, 3, 1, column - 2);
    run_to_error_ = add_error_label(id_run_to_error);
    symbols_error_ = add_error_label(id_symbols_error);
    grid->addWidget(run_to_error_, 2, 0, 1, column + 1);
    grid->addWidget(symbols_error_, 3, 0, 1, column + 1);
    return row;
}

// The memory views, a page each, with New view and Close view.
QWidget* DebuggerWindow::build_memory_tab()
{
    auto* page = new QWidget(this);
    auto* box = new QVBoxLayout(page);
    auto* buttons = new QHBoxLayout;
    QPushButton* add = add_button(id_new_view, static_cast<int>(Msg::debugger_new_view));
    QPushButton* remove = add_button(id_close_view, static_cast<int>(Msg::typing_quit));
    for (QPushButton* b : {add, remove}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    box->addLayout(buttons);
    memory_views_ = new QTabWidget(page);
    memory_views_->setObjectName(QString::number(id_memory_views));
    box->addWidget(memory_views_, 1);
    // refresh() must come before the selection, because it is show_memory() that creates the page
    // of the new view. The new page is the last one.
    connect(add, &QPushButton::clicked, this, [this] {
        debugger_memory_add(m_);
        refresh();
        memory_views_->setCurrentIndex(memory_views_->count() - 1);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        debugger_memory_remove(m_, memory_views_->currentIndex());
        refresh();
    });
    return page;
}

QWidget* DebuggerWindow::add_memory_page()
{
    // Serves for a first title only; show_memory() replaces it with the number and the expression
    // followed.
    const int view = memory_views_->count();
    auto* page = new QWidget(memory_views_);
    auto* box = new QVBoxLayout(page);
    auto* fields = new QHBoxLayout;
    auto* follow = add_edit(id_view_follow, kTextFieldChars, true);
    auto* follow_button = add_button(id_view_follow_button, static_cast<int>(Msg::debugger_follow));
    auto* search = add_edit(id_view_search, kTextFieldChars, true);
    auto* search_button = add_button(id_view_search_button, static_cast<int>(Msg::debugger_search));
    auto* back = add_button(id_view_search_back, static_cast<int>(Msg::debugger_search_back));
    for (QWidget* w :
         std::initializer_list<QWidget*>{follow, follow_button, search, search_button, back}) {
        // The add_ helpers make children of the window. Under the page instead, they are found by
        // findChild() on that page and deleted with it.
        w->setParent(page);
        fields->addWidget(w);
        if (auto* b = qobject_cast<QPushButton*>(w))
            b->setAutoDefault(false);
    }
    fields->addStretch(1);
    box->addLayout(fields);
    QLabel* error = add_error_label(id_view_error);
    error->setParent(page);
    box->addWidget(error);

    // One column more than there are bytes: the last, at index kMemoryRowBytes, holds the row as
    // characters and has an empty heading.
    auto* table = new QTableWidget(kMemoryViewRows, kMemoryRowBytes + 1, page);
    table->setObjectName(QString::number(id_view_table));
    table->setFont(list_font());
    table->horizontalHeader()->setFont(list_font());
    table->verticalHeader()->setFont(list_font());
    QStringList columns;
    for (int i = 0; i < kMemoryRowBytes; ++i)
        columns << QString::asprintf("%X", i);
    columns << QString();
    table->setHorizontalHeaderLabels(columns);
    const QFontMetrics metrics(list_font());
    // Three digits wide for a byte of two, which leaves room for the cell's own margins.
    const int cell = metrics.horizontalAdvance(QStringLiteral("000"));
    for (int i = 0; i < kMemoryRowBytes; ++i)
        table->setColumnWidth(i, cell);
    table->setColumnWidth(kMemoryRowBytes,
                          metrics.horizontalAdvance(QString(18, QLatin1Char('W'))));
    table->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setMinimumWidth(cell * kMemoryRowBytes +
                           metrics.horizontalAdvance(QString(24, QLatin1Char('W'))));
    box->addWidget(table, 1);
    memory_views_->addTab(page, QString::number(view + 1));

    // The view's index is its page's place, read when used: pages before it may go.
    auto index = [this, page] { return memory_views_->indexOf(page); };
    // Shared by the button and by Return in the field, so that both take the same path.
    auto follow_now = [this, index, follow] {
        debugger_memory_follow(m_, index(), field_text(follow).c_str());
        refresh();
    };
    connect(follow_button, &QPushButton::clicked, this, follow_now);
    connect(follow, &QLineEdit::returnPressed, this, follow_now);
    connect(search_button, &QPushButton::clicked, this, [this, index, search] {
        debugger_memory_search(m_, index(), field_text(search).c_str(), true);
        refresh();
    });
    // Return searches forward, by pressing the forward button; searching backward has its own
    // button alone.
    connect(search, &QLineEdit::returnPressed, search_button, &QPushButton::click);
    connect(back, &QPushButton::clicked, this, [this, index, search] {
        debugger_memory_search(m_, index(), field_text(search).c_str(), false);
        refresh();
    });
    // Emitted for changes made by the program as well as by the user; memory_cell_edited() sorts
    // them out. The index may be -1 if the page has left the tabs, which is rejected there too.
    connect(table, &QTableWidget::cellChanged, this,
            [this, index](int row, int column) { memory_cell_edited(index(), row, column); });
    return page;
}

void DebuggerWindow::memory_cell_edited(int view, int row, int column)
{
    if (filling_memory_ || view < 0 || view >= static_cast<int>(m_.debugger.view.memory.size()))
        return;
    // A reference into the view, which the next refresh may rebuild; for that reason the address
    // is worked out now and copied into the deferred call.
    const std::vector<MemoryRow>& rows = m_.debugger.view.memory[static_cast<size_t>(view)].rows;
    auto* table =
        memory_views_->widget(view)->findChild<QTableWidget*>(QString::number(id_view_table));
    if (row < 0 || row >= static_cast<int>(rows.size()) || table == nullptr)
        return;
    const std::string typed = table->item(row, column)->text().toLatin1().toStdString();
    // A byte cell takes hexadecimal bytes from its address; the characters' cell a text from
    // the row's start.
    const bool characters = column == kMemoryRowBytes;
    // The cast keeps the address within 16 bits: column 10 of a row that starts at FFF8 gives
    // 10002, cut to 0002.
    const uint16_t address =
        static_cast<uint16_t>(rows[static_cast<size_t>(row)].address + (characters ? 0 : column));
    // The quotes tell the logic that this is text: typing AB in the characters' cell sends "AB" in
    // quotes, whereas AB in a byte cell is sent bare and read as hexadecimal.
    const std::string bytes = characters ? "\"" + typed + "\"" : typed;
    // Written after the signal's handling: the write rebuilds the table, the item edited with it.
    QTimer::singleShot(0, this, [this, view, address, bytes] {
        debugger_memory_edit(m_, view, address, bytes.c_str());
        // The bytes just written may also appear in the lists of the processor tab, so their texts
        // are made again before refresh() copies them. Tying the timer to this window also drops
        // the call if the window is destroyed first.
        debugger_show_registers(m_.debugger, m_.cpu, m_.machine, m_.ef9345);
        debugger_show_dump(m_.debugger, m_.cpu, m_.ef9345);
        refresh();
    });
}

// The breakpoint and watchpoint list: a line each, ticked when on; the field below takes a
// line to add or to replace the selected one with; the log of the lines that log.
QWidget* DebuggerWindow::build_breakpoints_tab()
{
    auto* page = new QWidget(this);
    auto* box = new QVBoxLayout(page);
    breakpoint_list_ = new QListWidget(page);
    breakpoint_list_->setObjectName(QString::number(id_breakpoint_list));
    breakpoint_list_->setFont(list_font());
    box->addWidget(breakpoint_list_, 2);
    auto* fields = new QHBoxLayout;
    // Keeps Return to itself: it adds the line and does not start a run through Exec.
    breakpoint_line_ = add_edit(id_breakpoint_line, kLineFieldChars, true);
    breakpoint_line_->setFont(list_font());
    fields->addWidget(breakpoint_line_, 1);
    QPushButton* add = add_button(id_breakpoint_add, static_cast<int>(Msg::debugger_add));
    QPushButton* replace =
        add_button(id_breakpoint_replace, static_cast<int>(Msg::debugger_replace));
    QPushButton* remove = add_button(id_breakpoint_remove, static_cast<int>(Msg::debugger_remove));
    for (QPushButton* b : {add, replace, remove}) {
        b->setAutoDefault(false);
        fields->addWidget(b);
    }
    box->addLayout(fields);
    breakpoint_error_ = add_error_label(id_breakpoint_error);
    box->addWidget(breakpoint_error_);
    box->addWidget(add_label(0, ui_text(Msg::debugger_log)));
    breakpoint_log_ =
        add_list(id_breakpoint_log, kCodeTabQuarters, std::string(80, 'W'), kFewestRows);
    box->addWidget(breakpoint_log_, 1);

    // The field is emptied only when the line was accepted. A refused one stays there to be
    // corrected, and the reason is shown by show_stop().
    connect(add, &QPushButton::clicked, this, [this] {
        if (debugger_breakpoint_add(m_, field_text(breakpoint_line_).c_str()))
            breakpoint_line_->clear();
        refresh();
    });
    connect(breakpoint_line_, &QLineEdit::returnPressed, add, &QPushButton::click);
    connect(replace, &QPushButton::clicked, this, [this] {
        debugger_breakpoint_replace(m_, breakpoint_list_->currentRow(),
                                    field_text(breakpoint_line_).c_str());
        refresh();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        debugger_breakpoint_remove(m_, breakpoint_list_->currentRow());
        refresh();
    });
    // Copies the selected line into the field, ready to be edited and put back with Replace. The
    // row is -1 when nothing is selected, hence the lower bound.
    connect(breakpoint_list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < static_cast<int>(m_.debugger.view.breakpoints.size()))
            breakpoint_line_->setText(
                QString::fromStdString(m_.debugger.view.breakpoints[static_cast<size_t>(row)]));
    });
    // Any change to an item arrives here, not just its tick, so the tick is compared with the
    // state the debugger holds and equal values are ignored.
    connect(breakpoint_list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = breakpoint_list_->row(item);
        if (row < 0 || row >= static_cast<int>(m_.debugger.breakpoints.items.size()))
            return;
        const bool on = item->checkState() == Qt::Checked;
        // The change is made after this signal has been handled, since refresh() can empty the
        // list and delete the very item that is emitting it. The lambda takes the row and the tick
        // by value for the same reason.
        if (m_.debugger.breakpoints.items[static_cast<size_t>(row)].enabled != on)
            QTimer::singleShot(0, this, [this, row, on] {
                debugger_breakpoint_enable(m_, row, on);
                refresh();
            });
    });
    return page;
}

// The last instructions run and the call stack, as the stop found them; the trace to a file.
QWidget* DebuggerWindow::build_stop_tab()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    const std::string widest = std::string(60, 'W');
    grid->addWidget(add_label(0, ui_text(Msg::debugger_last_instructions)), 0, 0);
    grid->addWidget(add_label(0, ui_text(Msg::debugger_call_stack)), 0, 1);
    history_ = add_list(id_history, kCodeTabQuarters, widest, kTabListRows);
    call_stack_ = add_list(id_call_stack, kCodeTabQuarters, std::string(40, 'W'), kTabListRows);
    grid->addWidget(history_, 1, 0);
    grid->addWidget(call_stack_, 1, 1);
    grid->setRowStretch(1, 1);

    auto* trace = new QHBoxLayout;
    QLabel* count_label = add_label(0, ui_text(Msg::debugger_trace_count));
    trace_count_ = add_edit(id_trace_count, kDecimalFieldChars, true);
    count_label->setBuddy(trace_count_);
    QPushButton* start = add_button(id_trace_start, static_cast<int>(Msg::debugger_trace_to_file));
    trace_stop_ = add_button(id_trace_stop, static_cast<int>(Msg::debugger_trace_stop));
    // Stays disabled until the view reports a trace in progress; show_stop() updates it.
    trace_stop_->setEnabled(false);
    for (QPushButton* b : {start, trace_stop_})
        b->setAutoDefault(false);
    trace->addWidget(count_label);
    trace->addWidget(trace_count_);
    trace->addWidget(start);
    trace->addWidget(trace_stop_);
    trace->addStretch(1);
    grid->addLayout(trace, 2, 0, 1, 2);
    trace_error_ = add_error_label(id_trace_error);
    grid->addWidget(trace_error_, 3, 0, 1, 2);
    connect(start, &QPushButton::clicked, this, [this] { trace_pressed(); });
    connect(trace_stop_, &QPushButton::clicked, this, [this] {
        debugger_trace_stop(m_);
        refresh();
    });
    return page;
}

// The video chip: its registers decoded, its memory, the page's two planes, the glyph sheets.
QWidget* DebuggerWindow::build_video_tab()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    beam_row_ = add_label(id_beam_row, QString());
    grid->addWidget(beam_row_, 0, 0, 1, 2);

    // The user-defined sets first, larger; the four blocks below them.
    auto* sheets = new QGridLayout;
    sheets->addWidget(add_label(0, ui_text(Msg::debugger_user_characters)), 0, 0, 1, 4);
    sheets->addWidget(add_label(0, ui_text(Msg::debugger_character_blocks)), 2, 0, 1, 4);
    // Indices 0 to 3 are the blocks and go side by side in row 3. Indices 4 and 5 are the user
    // sets, in row 1 and two columns wide each: sheet 5 starts at column 2. show_video() lists its
    // sheets in this same order.
    for (int i = 0; i < 6; ++i) {
        const bool user = i >= 4;
        const int zoom = user ? kUserSheetZoom : kBlockSheetZoom;
        glyph_sheets_[i] = add_label(id_first_glyph_sheet + i, QString());
        // The label has its final size before any image exists, so the tab's layout does not jump
        // at the first refresh.
        glyph_sheets_[i]->setFixedSize(kGlyphSheetColumns * kGlyphCellWidth * zoom,
                                       (kGlyphCodes / kGlyphSheetColumns) * kGlyphCellHeight *
                                           zoom);
        if (user)
            sheets->addWidget(glyph_sheets_[i], 1, 2 * (i - 4), 1, 2);
        else
            sheets->addWidget(glyph_sheets_[i], 3, i);
    }
    sheets->setColumnStretch(4, 1);
    grid->addLayout(sheets, 1, 0, 1, 2);

    // The chip's registers and memory, then the page's two planes.
    const QString titles[4] = {QStringLiteral("EF9345"), ui_text(Msg::debugger_video_memory),
                               ui_text(Msg::debugger_planes), QString()};
    const std::string widest[4] = {std::string(48, 'W'), std::string(54, 'W'), std::string(40, 'W'),
                                   std::string(80, 'W')};
    for (int i = 0; i < 4; ++i) {
        video_lists_[i] =
            add_list(id_video_registers + i, kCodeTabQuarters, widest[i], kFewestRows);
        // Two lists side by side, each with its title one row above: list 3 has its title in row 4
        // and its lines in row 5, column 1. The list rows, 3 and 5, are those given the stretch
        // below.
        grid->addWidget(add_label(0, titles[i]), 2 + 2 * (i / 2), i % 2);
        grid->addWidget(video_lists_[i], 3 + 2 * (i / 2), i % 2);
    }
    grid->setRowStretch(3, 1);
    grid->setRowStretch(5, 1);

    // Within a scroll area: the whole tab is reached on a small screen too.
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(page);
    // Lets the page grow with the window; scroll bars appear once the area is smaller than the
    // page's least size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

void DebuggerWindow::show_stop()
{
    // Serves more than the stop's tab: the run row, the breakpoints with their log, and the video
    // tab are filled from here too, under the one DEBUGGER_SHOWN_STOP flag.
    const DebuggerView& v = m_.debugger.view;
    stopwatch_->setText(QString::fromStdString(v.stopwatch));
    stop_reason_->setText(QString::fromStdString(v.stop));
    set_error(run_to_error_, v.run_to_error);
    set_error(symbols_error_, v.symbols_error);
    history_->set_lines(v.history);
    // Must follow set_lines(), which scrolls to the top; the end of the history is the part to be
    // seen.
    if (!v.history.empty())
        history_->scrollToBottom();
    call_stack_->set_lines(v.call_stack);
    breakpoint_log_->set_lines(m_.debugger.log);

    // Holds until the function returns. Without it, refilling the list would emit
    // currentRowChanged, which overwrites the line being typed, and itemChanged for the ticks.
    const QSignalBlocker quiet(breakpoint_list_);
    const int current = breakpoint_list_->currentRow();
    breakpoint_list_->clear();
    for (size_t i = 0; i < v.breakpoints.size(); ++i) {
        auto* item =
            new QListWidgetItem(QString::fromStdString(v.breakpoints[i]), breakpoint_list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The texts in the view and the items in the debugger are parallel arrays. The bound
        // covers a text with no item behind it, which is shown without a tick.
        const bool on =
            i < m_.debugger.breakpoints.items.size() && m_.debugger.breakpoints.items[i].enabled;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // The selection is kept by position. With the last of five rows selected and one removed,
    // min(4, 3) selects the new last row; an empty list gives -1, which means no selection.
    breakpoint_list_->setCurrentRow(std::min(current, breakpoint_list_->count() - 1));
    set_error(breakpoint_error_, v.breakpoints_error);

    set_error(trace_error_, v.trace_error);
    trace_stop_->setEnabled(v.tracing);
    show_video();
}

void DebuggerWindow::show_video()
{
    const VideoView& video = m_.debugger.view.video;
    video_lists_[0]->set_lines(video.registers);
    video_lists_[1]->set_lines(video.vram_rows);
    video_lists_[2]->set_lines(video.characters);
    video_lists_[3]->set_lines(video.attributes);
    // The order must match the labels made by build_video_tab(): the four blocks, then the two
    // user sets, which also decides the zoom below.
    const GlyphSheet* sheets[6] = {&video.blocks[0], &video.blocks[1], &video.blocks[2],
                                   &video.blocks[3], &video.user[0],   &video.user[1]};
    for (int i = 0; i < 6; ++i) {
        const GlyphSheet& sheet = *sheets[i];
        // A sheet not yet filled may have no size, and an image of zero width or height would be
        // null. At least one pixel keeps the fill and the scaling valid.
        QImage image(std::max(sheet.width, 1), std::max(sheet.height, 1), QImage::Format_RGB32);
        image.fill(kGlyphClear);
        // Pixels are stored row after row: in a sheet 128 wide, the pixel at x = 3, y = 2 is
        // number 2 * 128 + 3 = 259.
        for (int y = 0; y < sheet.height; ++y)
            for (int x = 0; x < sheet.width; ++x)
                if (sheet.pixels[static_cast<size_t>(y * sheet.width + x)] != 0)
                    image.setPixel(x, y, kGlyphLit);
        // By default scaled() repeats pixels without smoothing, so each glyph pixel becomes a
        // sharp square of this size.
        const int zoom = i >= 4 ? kUserSheetZoom : kBlockSheetZoom;
        glyph_sheets_[i]->setPixmap(
            QPixmap::fromImage(image.scaled(image.width() * zoom, image.height() * zoom)));
    }
    beam_row_->setText(QString::fromStdString(
        message_with(MsgWith::debugger_beam_row, std::to_string(video.beam_row))));
}

void DebuggerWindow::show_memory()
{
    const std::vector<MemoryViewShown>& shown = m_.debugger.view.memory;
    // Pages are matched to views by position. When the first of three views is removed, the third
    // page is deleted and the other two are refilled with what follows. Deleting the widget takes
    // its tab away as well, whereas removeTab() would leave the page alive.
    while (memory_views_->count() > static_cast<int>(shown.size()))
        delete memory_views_->widget(memory_views_->count() - 1);
    while (memory_views_->count() < static_cast<int>(shown.size()))
        add_memory_page();
    // Raised around all the setItem() calls, and lowered after the last view.
    filling_memory_ = true;
    for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        const MemoryViewShown& view = shown[static_cast<size_t>(i)];
        QWidget* page = memory_views_->widget(i);
        memory_views_->setTabText(i, QString::asprintf("%d: ", i + 1) +
                                         QString::fromStdString(view.follow));
        auto* follow = page->findChild<QLineEdit*>(QString::number(id_view_follow));
        // A refresh can come with each timer tick while the program runs; a field that has the
        // focus keeps what the user is typing.
        if (!follow->hasFocus())
            follow->setText(QString::fromStdString(view.follow));
        set_error(page->findChild<QLabel*>(QString::number(id_view_error)), view.error);
        auto* table = page->findChild<QTableWidget*>(QString::number(id_view_table));
        table->setRowCount(static_cast<int>(view.rows.size()));
        for (int r = 0; r < static_cast<int>(view.rows.size()); ++r) {
            const MemoryRow& row = view.rows[static_cast<size_t>(r)];
            // The table owns the items it is given and deletes those they replace, so making new
            // ones at each refresh does not leak.
            auto* header = new QTableWidgetItem(QString::asprintf("%04X", row.address));
            table->setVerticalHeaderItem(r, header);
            QString characters;
            for (int c = 0; c < kMemoryRowBytes; ++c) {
                const uint8_t b = row.bytes[c];
                auto* item = new QTableWidgetItem(QString::asprintf("%02X", b));
                // Bit c stands for byte c of the row: a mask of 0005 marks bytes 0 and 2.
                if (row.changed & (1u << c)) {
                    item->setBackground(QColor::fromRgb(kChangedByte));
                    QFont bold = list_font();
                    bold.setBold(true);
                    item->setFont(bold);
                }
                table->setItem(r, c, item);
                // Printable ASCII, 20 to 7E, is shown as it is and the rest as a dot: 41 gives A,
                // while 7F and 80 give dots.
                characters += b >= 0x20 && b < 0x7F ? QChar(b) : QChar('.');
            }
            table->setItem(r, kMemoryRowBytes, new QTableWidgetItem(characters));
        }
    }
    filling_memory_ = false;
}

void DebuggerWindow::run_to_cursor_pressed()
{
    // The address that starts the line selected in the listing last clicked.
    const std::vector<std::string> lines = cursor_list_->selected_lines();
    // A listing line begins with its address in four hexadecimal digits, so a line starting with
    // 4010 passes 0x4010 to the debugger. If several lines are selected, the topmost counts.
    const std::string address = lines.empty() ? std::string() : lines.front().substr(0, 4);
    debugger_run_to(m_, ("0x" + address).c_str());
    refresh();
}

void DebuggerWindow::load_symbols_pressed()
{
    std::string name;
    // The chooser runs its own event loop, in which this window may be closed and deleted. The
    // pointer then turns null, and it is tested before any member is touched.
    QPointer<DebuggerWindow> alive(this);
    const bool chosen = file_dialog(FileKind::symbols, name) == 0;
    if (!alive || !chosen)
        return;
    debugger_load_symbols(m_, name.c_str());
    refresh();
}

void DebuggerWindow::trace_pressed()
{
    // Taken before the chooser opens, so the trace uses the count that stood there when the button
    // was pressed.
    const std::string count = field_text(trace_count_);
    std::string name = "run.trace";
    QPointer<DebuggerWindow> alive(this);
    const bool chosen = file_dialog(FileKind::trace, name) == 0;
    if (!alive || !chosen)
        return;
    debugger_trace_start(m_, name.c_str(), count.c_str());
    refresh();
}

void DebuggerWindow::refresh()
{
    DebuggerView& v = m_.debugger.view;
    // The flags are taken and cleared before anything is copied, so a group marked while the
    // copying goes on is kept for the next refresh. Groups not marked are left alone, which
    // preserves text typed in their fields.
    const uint32_t changed = v.changed;
    v.changed = 0;
    if (changed & DEBUGGER_SHOWN_REGISTERS) {
        for (int i = 0; i < DEBUGGER_REGISTER_FIELDS; ++i)
            registers_[i]->setText(QString::fromStdString(v.registers[i]));
        for (int i = 0; i < DEBUGGER_CYCLE_FIELDS; ++i)
            cycles_[i]->setText(QString::fromStdString(v.cycles[i]));
        for (int i = 0; i < DEBUGGER_EF9345_FIELDS; ++i)
            ef9345_[i]->setText(QString::fromStdString(v.ef9345[i]));
        ports_->set_lines(v.ports);
    }
    if (changed & DEBUGGER_SHOWN_CODE)
        code_->set_lines(v.code);
    if (changed & DEBUGGER_SHOWN_BREAKPOINT) {
        breakpoint_->setText(QString::fromStdString(v.breakpoint));
        // The lookup gives null for a mode that has no radio button; the current choice then
        // stays.
        if (QAbstractButton* radio = modes_.button(v.mode))
            radio->setChecked(true);
    }
    // Marking this group also resets its four edit fields to the view's texts, replacing anything
    // typed there but not yet used.
    if (changed & DEBUGGER_SHOWN_DUMP) {
        dump_address_->setText(QString::fromStdString(v.dump_address));
        value_->setText(QString::fromStdString(v.value));
        load_address_->setText(QString::fromStdString(v.load_address));
        fill_byte_->setText(QString::fromStdString(v.fill_byte));
        dump_code_->set_lines(v.dump_code);
        dump_bytes_->set_lines(v.dump_bytes);
        vram_->set_lines(v.vram);
    }
    if (changed & DEBUGGER_SHOWN_STOP)
        show_stop();
    if (changed & DEBUGGER_SHOWN_MEMORY)
        show_memory();

    // The timer follows two conditions: the logic wants ticks and the debugger is open. start() on
    // an active timer would begin its interval again, so frequent refreshes would push the tick
    // back; hence the isActive() tests.
    const bool running = m_.debugger.timer_running && m_.run_state.debugger_open;
    if (running && !run_timer_.isActive()) {
        run_timer_.start();
    } else if (!running && run_timer_.isActive()) {
        run_timer_.stop(); // running has ended: breakpoint, Stop or a step
    }
}

void DebuggerWindow::exec_pressed()
{
    // Hands over the raw choices; the meaning of the mode and of the breakpoint text is left to
    // the logic. If it starts a timed run, the refresh that follows starts the timer.
    debugger_exec(m_, modes_.checkedId(), field_text(breakpoint_).c_str());
    refresh();
}

void DebuggerWindow::run_timer_tick()
{
    // One tick may end the run. The refresh right after it shows the result and stops the timer
    // that called this function.
    debugger_timer_tick(m_);
    refresh();
}

void DebuggerWindow::load_binary_pressed()
{
    // The address is taken before the chooser runs its own event loop.
    const std::string address = field_text(load_address_);
    std::string name; // the chooser starts without a name
    QPointer<DebuggerWindow> alive(this);
    const bool chosen = file_dialog(FileKind::binary, name) == 0;
    if (!alive)
        return; // closed meanwhile: the debugger is closed and loads nothing
    // Called after a cancelled chooser as well, with a null name. A negative result leads to the
    // message below; any other ends here.
    if (debugger_load_binary(m_, address.c_str(), chosen ? name.c_str() : nullptr) >= 0)
        return;
    const QString message = QString::fromStdString(message_with(MsgWith::file_unreadable, name));
    // On the heap and watched, because the box is a child of the window: if the window is deleted
    // while exec() runs, the box goes with it. A box on the stack would then be destroyed twice.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, ui_text(kWarningTitleMessage),
                                                message, QMessageBox::Ok, this);
    box->exec();
    delete box;
}

void DebuggerWindow::copy_selection(const LineList* list)
{
    // The lines are those selected when the user double-clicked: the run timer may rebuild
    // the list while the question is asked.
    const std::vector<std::string> lines = list->selected_lines();
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Warning, ui_text(kConfirmTitleMessage),
                        ui_text(kCopyQuestionMessage), QMessageBox::Ok | QMessageBox::Cancel, this);
    box->setDefaultButton(QMessageBox::Ok);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    const int answer = box->exec();
    delete box; // null when the window, and the box with it, went away meanwhile
    // From here on nothing but local values is used, since the window itself may be gone once
    // exec() returns.
    if (answer != QMessageBox::Ok)
        return;
    const std::string copied = debugger_clipboard_text(lines);
    QApplication::clipboard()->setText(
        QString::fromLatin1(copied.data(), static_cast<qsizetype>(copied.size())));
}

void DebuggerWindow::closeEvent(QCloseEvent* event)
{
    // Runs while the fields still hold their text. Accepting the event then lets Qt hide the
    // window and, with WA_DeleteOnClose, delete it later.
    finish();
    event->accept();
}

void DebuggerWindow::finish()
{
    // Stopped before the debugger is closed, so no tick reaches a closed debugger.
    run_timer_.stop();
    // The comparison matters because a closed window is deleted a little later. If a new one was
    // opened in between, the old window's destructor comes through here and must not clear the
    // pointer to the new one.
    if (open_window == this)
        open_window = nullptr;
    if (finished_)
        return;
    // Set before the call, so that coming back here while the debugger closes, or later from the
    // destructor, does not close it a second time.
    finished_ = true;
    debugger_close(m_, field_text(dump_address_).c_str(), field_text(load_address_).c_str(),
                   field_text(fill_byte_).c_str());
}

} // namespace

void debugger_window_open(QWidget* parent, Vg5000& m)
{
    // At most one window exists. When it is already open, it is just brought to the front.
    if (open_window == nullptr) {
        // Kept in open_window before debugger_open() is called, so the other functions here
        // already see a window during that call.
        open_window = new DebuggerWindow(parent, m);
        if (debugger_open(m) == 0) {
            // The debugger was opened without a window: show all of it.
            debugger_show_registers(m.debugger, m.cpu, m.machine, m.ef9345);
            debugger_show_code(m.debugger, m.cpu);
            debugger_show_breakpoint(m.debugger);
            debugger_show_dump(m.debugger, m.cpu, m.ef9345);
        }
        // Copies the groups marked above or by debugger_open(), before the first showing, so the
        // window does not appear with empty lists.
        open_window->refresh();
        // As large as its layout asks, within the screen.
        QSize size = open_window->sizeHint();
        // On a usable area of 1920 by 1040, the window is at most 1728 by 936 pixels.
        if (const QScreen* host_screen = open_window->screen())
            size = size.boundedTo(host_screen->availableGeometry().size() * 9 / 10);
        // Applied after the screen limit, so the layout's least size wins when the two conflict.
        open_window->resize(size.expandedTo(open_window->minimumSizeHint()));
        open_window->show();
    }
    open_window->raise();
    open_window->activateWindow();
}

bool debugger_window_is_open()
{
    return open_window != nullptr;
}

void debugger_window_close()
{
    // Goes through closeEvent(), which calls finish(): open_window is null again when close()
    // returns, though the object itself is deleted later.
    if (open_window != nullptr)
        open_window->close();
}

void debugger_window_refresh()
{
    // For callers that change the debugger's state without going through a control of the window;
    // harmless while it is closed.
    if (open_window != nullptr)
        open_window->refresh();
}

QWidget* debugger_window_widget()
{
    // Null while the window is closed. Callers should not keep the pointer, as the window deletes
    // itself on closing.
    return open_window;
}
