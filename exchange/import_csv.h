// Song import: the fields of a comma-separated file assigned to song fields ("Assign fields
// for Import..."), and the run that adds one song per line ("Importing Records").
#pragma once

#include "exchange/csv_file.h"
#include "runtime/base/value.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tdp {

struct ImportField {
    std::string name;    // "Field_1"
    std::string picture; // "@S1000", "@N30.9" or the user's
    std::string value;   // its text in the line shown
};

struct ImportTarget {
    std::string name;     // "TUN:Artist"
    std::string assigned; // the import field's name, blank when none
};

class ImportMapping {
public:
    ImportMapping();
    std::vector<ImportField> fields;
    std::vector<ImportTarget> targets;
    bool stripHeader = false;

    // From the file's first two lines (the file positioned at its start): the fields of the
    // first, kinds guessed from the second (plain fields are numbers), then the first line
    // read again and shown. False when the file has no line.
    bool Prepare(CsvExchangeFile& csv);
    // The values of the line just read; fields past its end keep theirs.
    void Show(CsvExchangeFile& csv);
    // Assigns every free target to the first field whose value is the target's name; such a
    // field takes the target's export picture, and the category target goes to a field
    // holding "CAT:Category" when there is one. The header is then stripped.
    void Auto();
    void Assign(int target, int field);
    void Unassign(int target);
    bool AnyAssigned() const;
    int FieldNamed(const std::string& name) const;
};

// Builds songs from lines and adds them: ids after the highest, categories by name. A value
// a song field cannot take (out of its range, not a number, date or time, not text) is left
// out of the song and noted.
class SongImporter {
public:
    explicit SongImporter(const ImportMapping& map);
    // Fills TUN from the line in `csv` and adds it; false when the add failed (told, naming
    // the line).
    bool AddLine(CsvExchangeFile& csv);
    // The values left out, for the summary at the end; empty when none.
    std::string Summary() const;

private:
    rt::Long CategoryFor(const std::string& name);
    void Note(const CsvExchangeFile& csv, std::size_t field, int target, const std::string& what);
    std::vector<std::string> notes_; // the first ones, told in the summary
    std::int64_t noted_ = 0;         // values left out
    std::int64_t notedLines_ = 0;    // lines they stand on
    std::int64_t lastNotedLine_ = 0;
    const ImportMapping& map_;
    std::vector<std::vector<int>> targetsOf_; // per import field: target positions
    rt::Long nextId_ = 1;
    rt::Long nextCategory_ = 0;
    std::map<std::string, rt::Long> categories_; // folded name to id
};

// The time rule: a value below 24 is the text read as a typed time ("3:45" and "00:03:45"
// both 3 minutes 45 seconds); 24 and above is a time value already.
rt::Long ImportTime(rt::Long stored, const std::string& text);
// "D", "C" and "B" stand for the cassette media.
std::string ImportMedia(const std::string& media);

// Runs the import over the open file; `addFailed` tells whether a failure stopped it (an add,
// or the file could not be read or changed meanwhile: told). The values it had to leave out
// are told in one summary at the end.
rt::Long RunImport(CsvExchangeFile& csv, const ImportMapping& map, bool& addFailed);

// The window; true when the user pressed "&OK" with a target assigned.
bool AssignImportFields(CsvExchangeFile& csv, ImportMapping& map);

void ImportSongsCSV();

} // namespace tdp
