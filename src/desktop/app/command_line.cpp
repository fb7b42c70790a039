// The desktop program's options.
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <string>

#include "system/machine_options.h"
#include "text/version.h"

// Turns the argument list into a CommandLine in one pass: declare the options, parse, answer help
// or version, then check and store the rest. Early returns set output and exit_code, 0 for help
// and version and 2 for a mistake; a good command line leaves both as CommandLine initialises
// them. The checks run in order, so just the first problem found is reported.
CommandLine command_line_parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("TARVIK, an emulator of the Philips/Radiola/Schneider VG5000µ."));
    const QCommandLineOption help_option({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version_option({"v", "version"}, "Show the version and exit.");
    const QCommandLineOption run_option(
        "run", "Load and start the tape or BASIC listing given as FILE (the default).");
    const QCommandLineOption no_run_option(
        "no-run", "Only mount the tape, or only load the listing, given as FILE.");
    const QCommandLineOption basic_option("basic", "BASIC version: 1.0 or 1.1.", "version");
    const QCommandLineOption ram_option("ram", "RAM in kilobytes: 16, 32 or 48.", "kilobytes");
    const QCommandLineOption full_option("fullscreen", "Start in full screen.");
    const QCommandLineOption language_option("language", "Language of the program: fr or en.",
                                             "language");
    const QCommandLineOption script_option(
        "script",
        "Run the Lua script once the window shows; the arguments after it are the script's "
        "(see man tarvik-cli and docs/scripting.md).",
        "FILE.lua");
    // The options and the FILE argument must be declared before helpText() runs below, or the help
    // would leave them out.
    parser.addOptions({help_option, version_option, run_option, no_run_option, basic_option,
                       ram_option, full_option, language_option, script_option});
    parser.addPositionalArgument(
        "FILE",
        "A tape (K7, WAV or FLAC) to load and run, a snapshot (.mrx) or a machine state (.tvs) "
        "to restore, a BASIC listing "
        "(.bas) to put into memory and run, or a text file to type (or to load, when it is a "
        "listing).",
        "[FILE]");

    // The help names the program "tarvik", however it was started and whether or not an
    // application object exists yet (Qt puts its first argument or a placeholder there).
    const QString help =
        parser.helpText().replace(QRegularExpression("^(\\S+ ?: )\\S+"), "\\1tarvik");
    CommandLine c;
    // Returns a copy of c, so a check can fail with a single return statement; fields stored
    // before the failure stay set in it.
    auto error = [&](const QString& problem) {
        c.exit_code = 2;
        c.output = QStringLiteral("tarvik: %1\n%2").arg(problem, help);
        return c;
    };
    // parse() reports failure through its result, where process() would end the program itself. It
    // skips the first argument as the program's name.
    if (!parser.parse(arguments))
        return error(parser.errorText());
    // Help comes before version and before the checks on values, so "--help --ram 99" still shows
    // the help with exit code 0.
    if (parser.isSet(help_option)) {
        c.exit_code = 0;
        c.output = help;
        return c;
    }
    if (parser.isSet(version_option)) {
        c.exit_code = 0;
        c.output = QStringLiteral("tarvik %1\n").arg(QString::fromUtf8(version_string()));
        return c;
    }
    const QStringList files = parser.positionalArguments();
    // With --script, any number of positional arguments is accepted, since they go to the script.
    if (parser.isSet(script_option)) {
        c.script = parser.value(script_option);
        c.script_args = files;
    } else if (files.size() > 1)
        return error(QStringLiteral("one FILE at most"));
    if (parser.isSet(run_option) && parser.isSet(no_run_option))
        return error(QStringLiteral("--run and --no-run exclude each other"));
    if (!files.isEmpty() && c.script.isEmpty())
        c.file = files.first();
    // --run has no effect here beyond the conflict check above: "a.k7" alone gives true, "--no-run
    // a.k7" false, and no FILE false.
    c.run = !c.file.isEmpty() && !parser.isSet(no_run_option);
    // The machine options are read as tarvik-cli reads them; the texts are English, as the
    // rest of this command line's.
    MachineOptions machine;
    // An option not given leaves its default in machine. "--ram 32" is passed on as the name
    // "--ram" and the value "32".
    for (const QCommandLineOption* option : {&basic_option, &ram_option}) {
        if (!parser.isSet(*option))
            continue;
        const std::string name = "--" + option->names().first().toStdString();
        const std::string v = parser.value(*option).toStdString();
        if (machine_option_parse(name, v, machine) == MachineOptionParse::bad_value)
            return error(QString::fromStdString(machine_option_refusal(name, v, 1)));
    }
    c.rom_version = machine.rom_version;
    c.ram_expansion = machine.ram_expansion;
    if (parser.isSet(language_option)) {
        // The prefix test on the lowercased value also accepts forms such as "FR" or "en_GB".
        const QString v = parser.value(language_option).toLower();
        if (v.startsWith("fr"))
            c.language = 0;
        else if (v.startsWith("en"))
            c.language = 1;
        else
            return error(QStringLiteral("--language: \"%1\" is neither fr nor en").arg(v));
    }
    c.full_screen = parser.isSet(full_option);
    return c;
}
