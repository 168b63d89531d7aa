// The report engine's design files and the names they are opened under.
//
// R_Types holds the report types, R_Design the designs (one per type and name), R_StdDes the
// standard design of a type, R_Layout the rows of every design's layout (page set-up,
// sections, controls). All four are keyed data files of the ordinary kind, named by the
// Glo name variables below, so every tool that handles data files handles them too.
//
// The engine knows nothing of what it prints: the program hands in its report types (name and
// number of detail sections) before SETRPTDESFILENAMES, which then names the files, creates the
// missing ones and adds every type R_Types lacks. "rptdes1.tps" is named and never made.
#pragma once

#include "runtime/base/text.h"
#include "runtime/base/value.h"
#include "runtime/data/datafile.h"

#include <string>
#include <vector>

struct R_TypesRecord {
    rt::Long TypeNumber = 0;
    rt::FixedText<32> TypeName;
    rt::Long StandardDesign = 0;
    rt::Byte NumberOfDetails = 0;
    bool operator==(const R_TypesRecord&) const = default;
};

struct R_DesignRecord {
    rt::Long DesignNumber = 0;
    rt::Long TypeNumber = 0;
    rt::FixedText<32> DesignName;
    bool operator==(const R_DesignRecord&) const = default;
};

struct R_StdDesRecord {
    rt::Long TypeNr = 0;
    rt::Long StandardDesign = 0;
    bool operator==(const R_StdDesRecord&) const = default;
};

// One row of a design's layout. Kind tells what the row is (LayoutRowKind); the section rows
// give the band heights, the page row the paper and margins (X, Y: left and top margin, W, H:
// right and bottom margin; PaperW, PaperH the paper), the control rows one control each, in
// the order of Seq within their section.
struct R_LayoutRecord {
    rt::Long DesignNumber = 0;
    rt::Long Seq = 0;
    rt::Byte Kind = 0;
    rt::Byte Section = 0;                // 5 page header, 6 page footer, 7 detail
    rt::Byte Level = 0;                  // detail level 1..3
    rt::Long X = 0, Y = 0, W = 0, H = 0; // 1/1000 inch
    rt::Long PaperW = 0, PaperH = 0;
    rt::FixedText<255> Text;     // literal text, fixed image file
    rt::FixedText<64> FieldName; // the bound name; more than 32 characters is a damaged row
    rt::FixedText<32> Picture;
    rt::Byte Align = 0; // 0 left, 1 centre, 2 right
    rt::FixedText<32> FontFace;
    rt::Long FontTenths = 0; // font size in tenths of a point; 0: the report's
    rt::Byte FontStyle = 0;  // 1 bold, 2 italic, 4 underline
    rt::Long FontColor = 0;  // 0xRRGGBB
    bool operator==(const R_LayoutRecord&) const = default;
};

enum class LayoutRowKind : rt::Byte {
    Page = 1,
    Section = 2,
    Text = 10,
    Field = 11,
    Image = 12,
    Line = 13,
    Box = 14,
    PageNumber = 15,
    RunDate = 16,
};

extern R_TypesRecord R_T;
extern R_DesignRecord R_D;
extern R_StdDesRecord R_S;
extern R_LayoutRecord R_L;

extern rt::DataFile R_Types;
extern rt::DataFile R_Design;
extern rt::DataFile R_StdDes;
extern rt::DataFile R_Layout;

extern const rt::Key R_T_TypeNumberKey;
extern const rt::Key R_T_TypeNameKey;
extern const rt::Key R_D_DesignNumberKey;
extern const rt::Key R_D_TypeKey;
extern const rt::Key R_S_TypeNumberKey;
extern const rt::Key R_L_KeyDesignSeq;

// The names the files are opened under (255 characters, blank-padded).
extern rt::FixedText<255> Glo_RptDes1_Name;
extern rt::FixedText<255> Glo_Layoutfile_Name;
extern rt::FixedText<255> Glo_R_Design_Name;
extern rt::FixedText<255> Glo_R_StdDes_Name;
extern rt::FixedText<255> Glo_R_Types_Name;

namespace rt::engine {

struct ReportType {
    std::string name;                       // "Songs"
    int details = 1;                        // detail sections the type has (1..3)
    std::vector<std::string> bindableNames; // offered to the layout editor
};

// The program's report types, handed in before SETRPTDESFILENAMES.
void SetReportTypes(std::vector<ReportType> types);
const std::vector<ReportType>& ReportTypes();

// Clears the buffers and the names (program start, tests).
void ClearDesignFiles();

// Why the file could not be opened, as the program's file messages say it, from the error the
// open left: "File (r_layout.tps) could not be opened.  Error: Invalid Data File (36)."
std::string OpenFailure(const rt::DataFile& f);

// Keeps a design file open for the length of a call, closing it only when the call opened it.
class HeldFile {
public:
    explicit HeldFile(rt::DataFile& f) : f_(f) {
        const int e = f_.Open(rt::OpenShared);
        ok_ = e == rt::ErrNone || e == rt::ErrAlreadyOpen;
        opened_ = e == rt::ErrNone;
        if (!ok_)
            failure_ = OpenFailure(f_);
    }
    ~HeldFile() {
        if (opened_)
            f_.Close();
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool ok() const { return ok_; }
    // OpenFailure of the open; empty when it succeeded.
    const std::string& failure() const { return failure_; }

private:
    rt::DataFile& f_;
    bool ok_ = false;
    bool opened_ = false;
    std::string failure_;
};

} // namespace rt::engine

// Names the design files beside Glo_Layoutfile_Name (the catalogue's folder), creates the
// missing ones and adds the program's report types that R_Types lacks. Leaves the files closed.
void SETRPTDESFILENAMES();
