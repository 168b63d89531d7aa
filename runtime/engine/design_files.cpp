// The design files' declarations, their names and the seeding of the report types.
#include "runtime/engine/design_files.h"

// Defines the four design files with their record buffers, file names and keys, and prepares them
// on disk. Each DataFile is built from a declaration and the address of its buffer, and each key
// is looked up in its file, so the definitions must stay in the order buffers and names, files,
// keys. At run time SetReportTypes hands in the program's types, then SETRPTDESFILENAMES derives
// the file names from the layout file's name, opens or creates the files and adds missing types to
// R_Types.
R_TypesRecord R_T;
R_DesignRecord R_D;
R_StdDesRecord R_S;
R_LayoutRecord R_L;

rt::FixedText<255> Glo_RptDes1_Name;
rt::FixedText<255> Glo_Layoutfile_Name;
rt::FixedText<255> Glo_R_Design_Name;
rt::FixedText<255> Glo_R_StdDes_Name;
rt::FixedText<255> Glo_R_Types_Name;

namespace {

// Trailing blanks of the fixed-length text must not become part of a path.
std::string NameOf(const rt::FixedText<255>& name) {
    return std::string(rt::RTrim(name.str()));
}

rt::FileDecl DeclareTypes() {
    return rt::Declare<R_TypesRecord>("R_Types", "R_T")
        .NameFrom([] { return NameOf(Glo_R_Types_Name); })
        .Version(1)
        .Field("TypeNumber", &R_TypesRecord::TypeNumber)
        .Field("TypeName", &R_TypesRecord::TypeName)
        .Field("StandardDesign", &R_TypesRecord::StandardDesign)
        .Field("NumberOfDetails", &R_TypesRecord::NumberOfDetails)
        .Key("TypeNumberKey", {"TypeNumber"}, rt::Unique | rt::Primary)
        .Key("TypeNameKey", {"TypeName"}, rt::Unique)
        .Build();
}

rt::FileDecl DeclareDesign() {
    return rt::Declare<R_DesignRecord>("R_Design", "R_D")
        .NameFrom([] { return NameOf(Glo_R_Design_Name); })
        .Version(1)
        .Field("DesignNumber", &R_DesignRecord::DesignNumber)
        .Field("TypeNumber", &R_DesignRecord::TypeNumber)
        .Field("DesignName", &R_DesignRecord::DesignName)
        .Key("DesignNumberKey", {"DesignNumber"}, rt::Unique | rt::Primary)
        .Key("TypeKey", {"TypeNumber", "DesignName"}, rt::Unique)
        .Build();
}

rt::FileDecl DeclareStdDes() {
    return rt::Declare<R_StdDesRecord>("R_StdDes", "R_S")
        .NameFrom([] { return NameOf(Glo_R_StdDes_Name); })
        .Version(1)
        .Field("TypeNr", &R_StdDesRecord::TypeNr)
        .Field("StandardDesign", &R_StdDesRecord::StandardDesign)
        .Key("TypeNumberKey", {"TypeNr"}, rt::Unique | rt::Primary)
        .Build();
}

rt::FileDecl DeclareLayout() {
    return rt::Declare<R_LayoutRecord>("R_Layout", "R_L")
        .NameFrom([] { return NameOf(Glo_Layoutfile_Name); })
        .Version(1)
        .Field("DesignNumber", &R_LayoutRecord::DesignNumber)
        .Field("Seq", &R_LayoutRecord::Seq)
        .Field("Kind", &R_LayoutRecord::Kind)
        .Field("Section", &R_LayoutRecord::Section)
        .Field("Level", &R_LayoutRecord::Level)
        .Field("X", &R_LayoutRecord::X)
        .Field("Y", &R_LayoutRecord::Y)
        .Field("W", &R_LayoutRecord::W)
        .Field("H", &R_LayoutRecord::H)
        .Field("PaperW", &R_LayoutRecord::PaperW)
        .Field("PaperH", &R_LayoutRecord::PaperH)
        .Field("Text", &R_LayoutRecord::Text)
        .Field("FieldName", &R_LayoutRecord::FieldName)
        .Field("Picture", &R_LayoutRecord::Picture)
        .Field("Align", &R_LayoutRecord::Align)
        .Field("FontFace", &R_LayoutRecord::FontFace)
        .Field("FontTenths", &R_LayoutRecord::FontTenths)
        .Field("FontStyle", &R_LayoutRecord::FontStyle)
        .Field("FontColor", &R_LayoutRecord::FontColor)
        .Key("KeyDesignSeq", {"DesignNumber", "Seq"}, rt::Unique | rt::Primary)
        .Build();
}

// Built at the first call, so the list is usable whatever order start-up code runs in.
std::vector<rt::engine::ReportType>& Types() {
    static std::vector<rt::engine::ReportType> types;
    return types;
}

// Opens a file that exists or creates it; false when neither works.
bool OpenOrCreate(rt::DataFile& f) {
    const int e = f.Open(rt::OpenShared);
    if (e == rt::ErrNone || e == rt::ErrAlreadyOpen)
        return true;
    // Create runs only when the file does not exist; any other open error returns false without
    // touching what is there.
    if (e != rt::ErrNoFile || f.Create() != 0)
        return false;
    return f.Open(rt::OpenShared) == rt::ErrNone;
}

// Adds every program type the file lacks, numbered after the highest number there.
void SeedTypes() {
    // Get, Previous and Add all work through the shared buffer R_T, so the caller's record is kept
    // here and put back at the end.
    const R_TypesRecord kept = R_T;
    for (const rt::engine::ReportType& t : Types()) {
        R_Types.Clear();
        R_T.TypeName = t.name;
        // A type is recognised by name alone; one already there keeps its number and its other
        // values.
        if (R_Types.Get(R_T_TypeNameKey) == 0)
            continue;
        rt::Long next = 1;
        // Set on the number key followed by Previous reads the record with the highest number.
        // With 1, 2 and 5 present the new type gets 6; in an empty file Previous fails and next
        // stays 1.
        R_Types.Set(R_T_TypeNumberKey);
        if (R_Types.Previous() == 0)
            next = R_T.TypeNumber + 1;
        // Previous has loaded another type's record, whose StandardDesign would otherwise be
        // carried into the new one.
        R_Types.Clear();
        R_T.TypeNumber = next;
        R_T.TypeName = t.name;
        R_T.NumberOfDetails = static_cast<rt::Byte>(t.details);
        R_Types.Add();
    }
    R_T = kept;
}

} // namespace

rt::DataFile R_Types(DeclareTypes(), &R_T);
rt::DataFile R_Design(DeclareDesign(), &R_D);
rt::DataFile R_StdDes(DeclareStdDes(), &R_S);
rt::DataFile R_Layout(DeclareLayout(), &R_L);

const rt::Key R_T_TypeNumberKey = R_Types.KeyNamed("TypeNumberKey");
const rt::Key R_T_TypeNameKey = R_Types.KeyNamed("TypeNameKey");
const rt::Key R_D_DesignNumberKey = R_Design.KeyNamed("DesignNumberKey");
const rt::Key R_D_TypeKey = R_Design.KeyNamed("TypeKey");
const rt::Key R_S_TypeNumberKey = R_StdDes.KeyNamed("TypeNumberKey");
const rt::Key R_L_KeyDesignSeq = R_Layout.KeyNamed("KeyDesignSeq");

namespace rt::engine {

// Replaces the whole list. Call it before SETRPTDESFILENAMES, which seeds the file from it.
void SetReportTypes(std::vector<ReportType> types) {
    Types() = std::move(types);
}

const std::vector<ReportType>& ReportTypes() {
    return Types();
}

// Reports the current error state, so call it right after the failed open, before another file
// operation changes that state. For a driver error the driver's own text and code are given
// instead of the general ones.
std::string OpenFailure(const rt::DataFile& f) {
    const int code = rt::ErrorCode();
    const std::string cause =
        code == rt::ErrDriver
            ? rt::FileErrorText() + " (" + std::to_string(rt::FileErrorCode()) + ")"
            : rt::ErrorText() + " (" + std::to_string(code) + ")";
    return "File (" + f.Path() + ") could not be opened.  Error: " + cause + ".";
}

void ClearDesignFiles() {
    for (rt::DataFile* f : {&R_Types, &R_Design, &R_StdDes, &R_Layout})
        f->Clear();
    // The layout file's name is left alone, since the caller supplies it.
    Glo_R_Types_Name.Clear();
    Glo_R_Design_Name.Clear();
    Glo_R_StdDes_Name.Clear();
}

} // namespace rt::engine

void SETRPTDESFILENAMES() {
    // The design files live where the layouts do; only the layout file's name is handed in.
    std::string folder = NameOf(Glo_Layoutfile_Name);
    const std::size_t slash = folder.find_last_of('/');
    // Keeps the slash: "data/layout.tps" gives "data/", and a name without a slash gives an empty
    // folder, so the files get bare names.
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    Glo_R_Types_Name = folder + "r_types.tps";
    Glo_R_Design_Name = folder + "r_design.tps";
    Glo_R_StdDes_Name = folder + "r_stddes.tps";

    for (rt::DataFile* f : {&R_Types, &R_Design, &R_StdDes, &R_Layout}) {
        // A file is left as it was found: one opened here is closed again, one the caller had open
        // stays open.
        const bool wasOpen = f->IsOpen();
        if (!OpenOrCreate(*f))
            continue; // the opens that follow report it
        // Seeding needs R_Types open, so it comes before the close.
        if (f == &R_Types)
            SeedTypes();
        if (!wasOpen)
            f->Close();
    }
}
