// The help's tables in the documents: the README and docs/*.md as Markdown tables, the
// manual page (docs/taedquen.6) as tagged paragraphs, each made from app/help.h's rows. A
// document marks where a table stands, and the text between the marks is made anew:
//
//   <!-- from the table: options -->        .\" from the table: options
//   | option | meaning |                    .TP
//   ...                                     ...
//   <!-- end of the table -->               .\" end of the table
//
// Everything outside the marks is the document's own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/help.h"

namespace docs {

enum class Format { markdown, roff };

// The documents of the source tree at top: the README, the manual page and docs/*.md.
std::vector<std::filesystem::path> documentFiles(const std::filesystem::path& top);
// A document's format, by its name (.md, or a manual page's section number).
Format formatOf(std::string_view fileName);

std::string markdownTable(app::HelpTable table);
std::string roffEntries(app::HelpTable table);

// The document with every marked table made anew, or an empty string and why not (an
// unknown table, a mark without its end).
std::string withTablesMadeAnew(std::string_view text, Format format, std::string& error);

}  // namespace docs
