/*
 * Keeps the help tables inside the Markdown and roff documents equal to the rows the program
 * itself holds. A document marks each table with a start line naming it and an end line;
 * withTablesMadeAnew copies the text outside the marks, drops what stands between them and puts a
 * freshly made table there. The rows come from app::helpRows and pass through the escaping of the
 * document's format, which formatOf picks from the file name. Making the tables anew twice gives
 * the same text as once while the rows stay the same.
 */
#include "tools/docs/help_documents.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <sstream>

namespace docs {

namespace {

using app::HelpRow;
using app::HelpTable;

// The name is what a document's start mark must spell exactly. The headings appear in Markdown
// alone, as roff entries have no heading row.
struct TableInfo {
    HelpTable table;
    std::string_view name;  // in the marks
    std::string_view termHeading;
    std::string_view textHeading;
};

constexpr std::array<TableInfo, 6> tables{{
    {HelpTable::options, "options", "option", "meaning"},
    {HelpTable::pageQuery, "page-query", "query", "meaning"},
    {HelpTable::demoKeys, "demo-keys", "key", "effect"},
    {HelpTable::windowKeys, "window-keys", "window key", "effect"},
    {HelpTable::gamepad, "gamepad", "gamepad", "effect"},
    {HelpTable::exitStatuses, "exit-statuses", "status", "when"},
}};

const TableInfo& infoOf(HelpTable table) {
    for (const TableInfo& info : tables) {
        if (info.table == table) {
            return info;
        }
    }
    // A table without an entry gets the headings of the first one, options.
    return tables[0];
}

std::optional<HelpTable> tableNamed(std::string_view name) {
    for (const TableInfo& info : tables) {
        if (info.name == name) {
            return info.table;
        }
    }
    return std::nullopt;
}

// Code terms are backquoted in Markdown and set by roffOptionTerm in roff.
bool termIsCode(HelpTable table) {
    return table == HelpTable::options || table == HelpTable::pageQuery;
}

// ---- Markdown ----------------------------------------------------------------------------

std::string markdownCell(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // A bare bar would end the cell, even inside backquotes, so "a|b" becomes "a\|b".
        out += c == '|' ? "\\|" : std::string(1, c);
    }
    return out;
}

// ---- roff --------------------------------------------------------------------------------

std::string roffEscaped(std::string_view text, bool code) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            // A backslash starts a roff escape; \e prints one.
            out += "\\e";
        } else if (c == '-' && code) {
            // In code a hyphen must come out as a real minus, so that an option copied from the
            // page still works.
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

// An option's term: the name in bold, the value's words for the user to fill in (capitals:
// FILE, WHEN) in italics, its literal words (none, max) in bold.
std::string roffOptionTerm(std::string_view term) {
    // For example "--size WxH" becomes "\fB\-\-size\fR \fIW\fRx\fIH\fR": the name is bold, W and H
    // are italic, and the single x stays plain.
    const std::size_t space = term.find(' ');
    std::string out = "\\fB" + roffEscaped(term.substr(0, space), true) + "\\fR";
    if (space == std::string_view::npos) {
        return out;
    }
    out += ' ';
    const std::string_view value = term.substr(space + 1);
    const auto kind = [](char c) {
        return std::isupper(static_cast<unsigned char>(c)) != 0   ? 'A'
               : std::islower(static_cast<unsigned char>(c)) != 0 ? 'a'
                                                                  : '.';
    };
    // Each pass takes the longest run of one kind: capitals, small letters or anything else. Bold
    // and italic runs hold letters only and need no escaping; the others go through roffEscaped.
    for (std::size_t i = 0; i < value.size();) {
        std::size_t end = i;
        while (end < value.size() && kind(value[end]) == kind(value[i])) {
            ++end;
        }
        const std::string run(value.substr(i, end - i));
        // A file name's extension (.wav) and the x of WxH are neither.
        const bool literal =
            kind(value[i]) == 'a' && run.size() > 1 && (i == 0 || value[i - 1] != '.');
        out += kind(value[i]) == 'A' ? "\\fI" + run + "\\fR"
               : literal             ? "\\fB" + run + "\\fR"
                                     : roffEscaped(run, true);
        i = end;
    }
    return out;
}

std::string roffTerm(HelpTable table, const std::string& term) {
    if (termIsCode(table)) {
        return roffOptionTerm(term);
    }
    if (table == HelpTable::exitStatuses) {
        // A status given as a number is literal and bold; one that starts otherwise is set in
        // italics.
        const bool number = std::isdigit(static_cast<unsigned char>(term[0])) != 0;
        return (number ? ".B " : ".I ") + term;
    }
    // A key's name; a minus standing alone is the key, not a hyphen.
    std::string out = ".B ";
    for (std::size_t i = 0; i < term.size(); ++i) {
        // "+ or -" ends in "\-", while the hyphen in "Page-Up" is left alone.
        const bool alone = term[i] == '-' && (i + 1 == term.size() || term[i + 1] == ' ');
        out += alone ? "\\-" : std::string(1, term[i]);
    }
    return out;
}

// A row's text as a sentence: its first word with a capital (unless it is a key's letter:
// "n and Enter"), a full stop at its end, the backquoted parts in bold.
std::string roffSentence(std::string text) {
    if (text.size() > 1 && std::islower(static_cast<unsigned char>(text[0])) != 0 &&
        std::isalpha(static_cast<unsigned char>(text[1])) != 0) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    // The full stop is added before the backquotes are replaced, so after a closing backquote it
    // falls outside the bold part.
    if (!text.ends_with('.')) {
        text += '.';
    }
    std::string out;
    bool code = false;
    std::size_t from = 0;
    // The pieces between backquotes are escaped one by one and the font changes added after, as
    // escaping the whole would break the font changes' own backslashes. "use `-x` now" becomes
    // "Use \fB\-x\fR now."
    for (std::size_t at = text.find('`');; at = text.find('`', from)) {
        out += roffEscaped(
            text.substr(from, at == std::string::npos ? std::string::npos : at - from), code);
        if (at == std::string::npos) {
            break;
        }
        out += code ? "\\fR" : "\\fB";
        code = !code;
        from = at + 1;
    }
    return out;
}

// Lines of at most about 90 columns; none starts with a control character.
std::string roffFilled(const std::string& text) {
    constexpr std::size_t width = 90;
    std::string out;
    std::string line;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // Escapes count towards the width although they print nothing. With 85 characters in the
        // line a word of 4 still fits (85 + 1 + 4 = 90) and one of 5 starts a new line. A word
        // longer than the width gets a line to itself.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        // roff would take a line starting with a dot or an apostrophe as a request and drop the
        // text. \& prints nothing but moves that character from the first column.
        if (line.empty() && (word[0] == '.' || word[0] == '\'')) {
            line = "\\&";
        }
        line += (line.empty() || line == "\\&" ? "" : " ") + word;
    }
    return out + line + "\n";
}

std::string madeTable(HelpTable table, Format format) {
    return format == Format::markdown ? markdownTable(table) : roffEntries(table);
}

// Both marks are comments in their format, so they do not show in the rendered document.
struct Marks {
    std::string_view start;  // then the table's name
    std::string_view end;
};

Marks marksOf(Format format) {
    return format == Format::markdown ? Marks{"<!-- from the table: ", "<!-- end of the table -->"}
                                      : Marks{".\\\" from the table: ", ".\\\" end of the table"};
}

}  // namespace

std::vector<std::filesystem::path> documentFiles(const std::filesystem::path& top) {
    std::vector<std::filesystem::path> files = {top / "README.md", top / "docs" / "taedquen.6"};
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::directory_iterator(top / "docs")) {
        if (entry.path().extension() == ".md") {
            pages.push_back(entry.path());
        }
    }
    // The order of a directory iterator is unspecified; sorting gives the same order on every
    // machine.
    std::sort(pages.begin(), pages.end());
    files.insert(files.end(), pages.begin(), pages.end());
    return files;
}

// Anything not ending in ".md" counts as roff, which fits the manual page's ".6".
Format formatOf(std::string_view fileName) {
    return fileName.ends_with(".md") ? Format::markdown : Format::roff;
}

std::string markdownTable(HelpTable table) {
    const TableInfo& info = infoOf(table);
    std::string out = "| " + std::string(info.termHeading) + " | " + std::string(info.textHeading) +
                      " |\n|---|---|\n";
    for (const HelpRow& row : app::helpRows(table)) {
        const std::string term = termIsCode(table) ? "`" + row.term + "`" : row.term;
        // text and more are joined with nothing between them, so any space or punctuation has to
        // come from the row. The bars are escaped after the backquotes are added.
        out += "| " + markdownCell(term) + " | " + markdownCell(row.text + row.more) + " |\n";
    }
    return out;
}

std::string roffEntries(HelpTable table) {
    std::string out;
    for (const HelpRow& row : app::helpRows(table)) {
        // .TP takes the next line as the entry's tag and indents what follows, so the term must
        // stay on one line.
        out += ".TP\n" + roffTerm(table, row.term) + "\n" +
               roffFilled(roffSentence(row.text + row.more));
    }
    return out;
}

// Returns an empty string on failure and sets error. An empty text gives an empty result too, so
// error is what tells them apart; it is not cleared on success and should come in empty.
std::string withTablesMadeAnew(std::string_view text, Format format, std::string& error) {
    const Marks marks = marksOf(format);
    std::string out;
    bool inside = false;
    HelpTable table = HelpTable::options;
    int lineNumber = 0;
    int startLine = 0;
    const auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::string();
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t newline = text.find('\n', at);
        const std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        const std::string_view line = text.substr(at, next - at);
        // The newline is cut off for comparing with the marks, while line keeps it, so copied
        // lines stay byte for byte the same. The end mark must be the whole line; the start mark
        // is a prefix.
        const std::string_view bare = line.substr(0, line.find('\n'));
        at = next;
        ++lineNumber;
        const bool starts = bare.starts_with(marks.start);
        const bool ends = bare == marks.end;
        if (inside && starts) {
            return fail("a table's mark inside the table of line " + std::to_string(startLine));
        }
        if (!inside && ends) {
            return fail("the end of a table that did not start");
        }
        if (inside && !ends) {
            continue;  // the table as it was, made anew at its end
        }
        if (ends) {
            out += madeTable(table, format);
            inside = false;
        } else if (starts) {
            std::string_view name = bare.substr(marks.start.size());
            if (format == Format::markdown) {
                // "options -->" leaves "options". In roff the name runs to the end of the line, so
                // a trailing space there makes it unknown.
                name = name.substr(0, name.rfind(" -->"));
            }
            const auto named = tableNamed(name);
            if (!named) {
                return fail("no table named \"" + std::string(name) + "\"");
            }
            inside = true;
            table = *named;
            startLine = lineNumber;
        }
        out += line;
    }
    if (inside) {
        // The error should point at the start mark, not at the last line read.
        lineNumber = startLine;
        return fail("a table without its end (" + std::string(marks.end) + ")");
    }
    return out;
}

}  // namespace docs
