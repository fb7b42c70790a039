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
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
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
#include "dialogs/file_dialog.h"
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
constexpr int kEf9345Ids[DEBUGGER_EF9345_FIELDS] = {
    980, 981, 982, 983, 984, 985, 986, 987, 900, 901, 902, 903, 904, 905, 906,
};

// Other control numbers.
enum Control {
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
};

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

std::string field_text(const QLineEdit* edit)
{
    return edit->text().toLatin1().toStdString();
}

QFont list_font()
{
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
    TabbedLineDelegate(QObject* parent, qreal tab, QSize size)
        : QStyledItemDelegate(parent), tab_(tab), size_(size)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString line = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        painter->save();
        painter->setFont(opt.font);
        const bool enabled = opt.state & QStyle::State_Enabled;
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(enabled ? QPalette::Normal : QPalette::Disabled,
                                          selected ? QPalette::HighlightedText : QPalette::Text));
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setWrapMode(QTextOption::NoWrap);
        layout.setTabStopDistance(tab_);
        painter->drawText(QRectF(opt.rect).adjusted(kMargin, 0, 0, 0), line, layout);
        painter->restore();
    }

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
        setObjectName(QString::number(id));
        setFont(list_font());
        setModel(model_);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setUniformItemSizes(true);

        const QFontMetricsF metrics(font());
        const qreal char_width = metrics.horizontalAdvance(QLatin1Char('0'));
        const qreal tab = char_width * tab_quarters / 4.0;
        const int width = static_cast<int>(expanded_width(widest, char_width, tab) + 0.999) +
                          2 * TabbedLineDelegate::kMargin;
        const int height = static_cast<int>(metrics.height() + 0.999) + 1;
        setItemDelegate(new TabbedLineDelegate(this, tab, QSize(width, height)));

        const int frame = 2 * frameWidth();
        setMinimumWidth(width + frame + verticalScrollBar()->sizeHint().width());
        rows_height_ = height * rows + frame;
        setMinimumHeight(height * std::min(rows, kFewestRows) + frame);
    }

    QSize sizeHint() const override { return QSize(minimumWidth(), rows_height_); }

    // Replaces the lines; the first one is selected.
    void set_lines(const std::vector<std::string>& lines)
    {
        QStringList list;
        list.reserve(static_cast<qsizetype>(lines.size()));
        for (const std::string& s : lines)
            list << QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
        model_->setStringList(list);
        if (!list.isEmpty())
            selectionModel()->setCurrentIndex(model_->index(0),
                                              QItemSelectionModel::ClearAndSelect);
        scrollToTop();
    }

    // The selected lines, in list order.
    std::vector<std::string> selected_lines() const
    {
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
    QStringListModel* model_ = new QStringListModel(this); // the lines
    int rows_height_ = 0;                                  // height that shows the rows asked for
};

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
    QLineEdit* add_edit(int id, int chars);
    QLabel* add_label(int id, const QString& label);
    QPushButton* add_button(int id, int message);
    LineList* add_list(int id, int tab_quarters, const std::string& widest, int rows);
    // A label and its edit field, placed side by side in a grid.
    QLineEdit* add_field(QGridLayout* grid, int row, int column, const QString& label, int id,
                         int chars);

    void build_registers(QGridLayout* top);
    void build_execution(QGridLayout* top);
    void build_lower_group(QGridLayout* top);
    void build_ef9345(QGridLayout* top);

    void exec_pressed();
    void load_binary_pressed();
    void copy_selection(const LineList* list);
    void run_timer_tick();
    // Closes the debugger once, keeping the lower fields, and forgets this window.
    void finish();

    QLineEdit* registers_[DEBUGGER_REGISTER_FIELDS] = {};
    QLineEdit* cycles_[DEBUGGER_CYCLE_FIELDS] = {};
    QLineEdit* ef9345_[DEBUGGER_EF9345_FIELDS] = {};
    QLineEdit* breakpoint_ = nullptr;   // 932
    QLineEdit* dump_address_ = nullptr; // 944
    QLineEdit* value_ = nullptr;        // 947
    QLineEdit* load_address_ = nullptr; // 950
    QLineEdit* fill_byte_ = nullptr;    // 953
    LineList* ports_ = nullptr;         // 961
    LineList* code_ = nullptr;          // 971
    LineList* dump_code_ = nullptr;     // 941
    LineList* dump_bytes_ = nullptr;    // 942
    LineList* vram_ = nullptr;          // 959
    QButtonGroup modes_;                // radio buttons 935-938 by mode 0-3
    QTimer run_timer_;                  // calls debugger_timer_tick while running
    bool finished_ = false;             // the debugger has been closed for this window
    Vg5000& m_;                         // the machine debugged
};

// The one window, nullptr while closed.
DebuggerWindow* open_window = nullptr;

// Lines as wide as the widest of each kind of list.
std::string widest_dump_line()
{
    const uint8_t bytes[DEBUGGER_DUMP_LINE_BYTES] = {'W', 'W', 'W', 'W', 'W', 'W', 'W', 'W',
                                                     'W', 'W', 'W', 'W', 'W', 'W', 'W', 'W'};
    return debugger_dump_line(0xFFFF, bytes);
}

std::string widest_code_line()
{
    return "FFFF  DDCB05FE \t" + std::string(7, 'W') + "\t" + std::string(kWidestOperands, 'W');
}

DebuggerWindow::DebuggerWindow(QWidget* parent, Vg5000& m) : QDialog(parent), m_(m)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ui_text(kTitleMessage));
    setSizeGripEnabled(true);

    auto* top = new QGridLayout(this);
    build_registers(top);
    build_execution(top);
    build_lower_group(top);
    build_ef9345(top);
    QLabel* help = add_label(id_help_text, ui_text(Msg::debugger_copy_hint));
    help->setWordWrap(true);
    top->addWidget(help, 5, 0, 1, 2);
    top->setRowStretch(2, 1);
    top->setRowStretch(3, 2);
    top->setRowStretch(4, 1);
    top->setColumnStretch(1, 1);

    run_timer_.setInterval(DEBUGGER_TICK_MS);
    connect(&run_timer_, &QTimer::timeout, this, [this] { run_timer_tick(); });
}

DebuggerWindow::~DebuggerWindow()
{
    finish();
}

QGroupBox* DebuggerWindow::add_group(int id, const QString& title)
{
    auto* g = new QGroupBox(title, this);
    g->setObjectName(QString::number(id));
    return g;
}

QLineEdit* DebuggerWindow::add_edit(int id, int chars)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    const QFontMetrics metrics(e->font());
    e->setFixedWidth(metrics.horizontalAdvance(QString(chars, QLatin1Char('0'))) +
                     2 * metrics.averageCharWidth() + 4);
    return e;
}

QLabel* DebuggerWindow::add_label(int id, const QString& label)
{
    auto* l = new QLabel(label, this);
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
    connect(list, &QAbstractItemView::doubleClicked, this, [this, list] { copy_selection(list); });
    return list;
}

QLineEdit* DebuggerWindow::add_field(QGridLayout* grid, int row, int column, const QString& label,
                                     int id, int chars)
{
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
    row->setColumnStretch(2 * DEBUGGER_CYCLE_FIELDS, 1);
    top->addWidget(cycles, 0, 1);

    QGroupBox* ports = add_group(id_ports_group, ui_text(Msg::debugger_ports));
    auto* box = new QVBoxLayout(ports);
    ports_ = add_list(id_ports, kPortTabQuarters, widest_dump_line(), kPortRows);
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
    exec->setDefault(true);
    QPushButton* stop = add_button(id_stop, 99);
    grid->addWidget(exec, 1, 0);
    grid->addWidget(stop, 1, 1);
    connect(exec, &QPushButton::clicked, this, [this] { exec_pressed(); });
    connect(stop, &QPushButton::clicked, this, [this] {
        debugger_stop(m_);
        refresh();
    });
    for (int mode = DEBUGGER_INACTIVE; mode <= DEBUGGER_NEXT_LINE; ++mode) {
        auto* radio = new QRadioButton(ui_text(100 + mode), this);
        radio->setObjectName(QString::number(id_first_mode + mode));
        modes_.addButton(radio, mode);
        grid->addWidget(radio, mode, 3);
    }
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

    connect(buttons[0], &QPushButton::clicked, this, [this] {
        debugger_refresh(m_, field_text(dump_address_).c_str());
        refresh();
    });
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
    fields->setRowStretch(DEBUGGER_EF9345_FIELDS / 4 + 1, 1);
    row->addLayout(fields);
    vram_ = add_list(id_vram, kDumpTabQuarters, widest_dump_line(), kVramRows);
    row->addWidget(vram_, 1);
    top->addWidget(group, 4, 0, 1, 2);
}

void DebuggerWindow::refresh()
{
    DebuggerView& v = m_.debugger.view;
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
        if (QAbstractButton* radio = modes_.button(v.mode))
            radio->setChecked(true);
    }
    if (changed & DEBUGGER_SHOWN_DUMP) {
        dump_address_->setText(QString::fromStdString(v.dump_address));
        value_->setText(QString::fromStdString(v.value));
        load_address_->setText(QString::fromStdString(v.load_address));
        fill_byte_->setText(QString::fromStdString(v.fill_byte));
        dump_code_->set_lines(v.dump_code);
        dump_bytes_->set_lines(v.dump_bytes);
        vram_->set_lines(v.vram);
    }

    const bool running = m_.debugger.timer_running && m_.run_state.debugger_open;
    if (running && !run_timer_.isActive()) {
        run_timer_.start();
    } else if (!running && run_timer_.isActive()) {
        run_timer_.stop(); // running has ended: breakpoint, Stop or a step
    }
}

void DebuggerWindow::exec_pressed()
{
    debugger_exec(m_, modes_.checkedId(), field_text(breakpoint_).c_str());
    refresh();
}

void DebuggerWindow::run_timer_tick()
{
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
    if (debugger_load_binary(m_, address.c_str(), chosen ? name.c_str() : nullptr) >= 0)
        return;
    const QString message = QString::fromStdString(message_with(MsgWith::file_unreadable, name));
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
    if (answer != QMessageBox::Ok)
        return;
    const std::string copied = debugger_clipboard_text(lines);
    QApplication::clipboard()->setText(
        QString::fromLatin1(copied.data(), static_cast<qsizetype>(copied.size())));
}

void DebuggerWindow::closeEvent(QCloseEvent* event)
{
    finish();
    event->accept();
}

void DebuggerWindow::finish()
{
    run_timer_.stop();
    if (open_window == this)
        open_window = nullptr;
    if (finished_)
        return;
    finished_ = true;
    debugger_close(m_, field_text(dump_address_).c_str(), field_text(load_address_).c_str(),
                   field_text(fill_byte_).c_str());
}

} // namespace

void debugger_window_open(QWidget* parent, Vg5000& m)
{
    if (open_window == nullptr) {
        open_window = new DebuggerWindow(parent, m);
        if (debugger_open(m) == 0) {
            // The debugger was opened without a window: show all of it.
            debugger_show_registers(m.debugger, m.cpu, m.machine, m.ef9345);
            debugger_show_code(m.debugger, m.cpu);
            debugger_show_breakpoint(m.debugger);
            debugger_show_dump(m.debugger, m.cpu, m.ef9345);
        }
        open_window->refresh();
        // As large as its layout asks, within the screen.
        QSize size = open_window->sizeHint();
        if (const QScreen* host_screen = open_window->screen())
            size = size.boundedTo(host_screen->availableGeometry().size() * 9 / 10);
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
    if (open_window != nullptr)
        open_window->close();
}

void debugger_window_refresh()
{
    if (open_window != nullptr)
        open_window->refresh();
}

QWidget* debugger_window_widget()
{
    return open_window;
}
