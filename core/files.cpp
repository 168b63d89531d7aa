// The catalogue's data files: record layouts, keys and file objects.
#include "core/files.h"

namespace {
// The string is local to the function, so it is built on the first call and is ready even if that
// call comes while other globals are still being constructed. The returned reference is to the one
// shared copy: ConfigurationOwner reads through it and SetConfigurationOwner writes through it.
std::string& OwnerSetting() {
    static std::string owner = "w7#qz";
    return owner;
}
} // namespace

namespace tdp {
// Returns a copy, so a caller that keeps the result does not see a later SetConfigurationOwner.
// DeclareConfiguration passes this function itself to Owner, not a password text, so the signature
// has to stay callable without arguments.
std::string ConfigurationOwner() {
    return OwnerSetting();
}
// Replaces the value for later calls of ConfigurationOwner. An empty string is stored like any
// other and does not bring the default back.
void SetConfigurationOwner(std::string password) {
    OwnerSetting() = std::move(password);
}
} // namespace tdp

// The NameFrom lambdas below read these four names each time they run, so a name has to be set
// before the runtime asks for it. CsvFileName has room for 80 characters where the others have
// 255, so a long path that fits the others may not fit there.
rt::FixedText<255> ImportSongsName;
rt::FixedText<255> ImportAlbumsName;
rt::FixedText<255> TextLineFileName;
rt::FixedText<80> CsvFileName;

// Globals of one source file are constructed in the order they are written, so the buffers must
// stay above the file objects, whose constructors receive their addresses. There is one buffer for
// each file: code that still needs a record's values after the buffer is filled again has to copy
// them first.
TunedeckRecord TUN;
AlbumRecord ALB;
CategoriesRecord CAT;
MediaRecord MED;
LabelsRecord LAB;
FontsRecord FON;
AddWizardRecord AW;
PlaylistMasterRecord PLD;
PlaylistDetailsRecord PLA;
TDPTipsRecord TIP;
ConfigurationRecord CF;
// IS has the same type as TUN, and IA the same as ALB, so an imported record can be copied with a
// plain assignment. Such a copy also carries the other catalogue's ID and AlbumID, which may
// already be in use in this one.
TunedeckRecord IS;
AlbumRecord IA;
EventLogRecord EVL;
TextLineFileRecord INP;
CsvFileRecord CsvFileBuffer;

namespace {

// The song layout, shared by the catalogue's songs and those of a catalogue imported from.
rt::FileDecl SongLayout(rt::Declare<TunedeckRecord>& d) {
    // The caller has already set the file name on the builder; the rest is added here, so a change
    // reaches both Tunedeck and ImportSongs. Key components are given as text and have to match a
    // Field label. The order of the Key calls matters as well, because the TUN_ and IS_ constants
    // find a key by its position. KeyAlbumID adds Side and TrackNumber after the album, so side 1
    // track 9 sorts before side 2 track 1. Only KEYID is unique; songs with the same artist, title
    // and mix are accepted.
    return d.Version(8)
        .Field("Artist", &TunedeckRecord::Artist)
        .Field("Title", &TunedeckRecord::Title)
        .Field("Mix", &TunedeckRecord::Mix)
        .Field("Album", &TunedeckRecord::Album)
        .Field("Media", &TunedeckRecord::Media)
        .Field("FileNumber", &TunedeckRecord::FileNumber)
        .Field("ReleaseDate", &TunedeckRecord::ReleaseDate)
        .Field("CategoryID", &TunedeckRecord::CategoryID)
        .Field("ChartNumber", &TunedeckRecord::ChartNumber)
        .Field("TrackNumber", &TunedeckRecord::TrackNumber)
        .Field("Side", &TunedeckRecord::Side)
        .Field("Time", &TunedeckRecord::Time)
        .Field("UserDefinedKeyField", &TunedeckRecord::UserDefinedKeyField)
        .Field("AdditionalInformation1", &TunedeckRecord::AdditionalInformation1)
        .Field("AdditionalInformation2", &TunedeckRecord::AdditionalInformation2)
        .Field("AdditionalInformation3", &TunedeckRecord::AdditionalInformation3)
        .Field("BeatsPerMinute", &TunedeckRecord::BeatsPerMinute)
        .Field("Style", &TunedeckRecord::Style)
        .Field("Composer", &TunedeckRecord::Composer)
        .Field("LastPlayed", &TunedeckRecord::LastPlayed)
        .Field("Skips", &TunedeckRecord::Skips)
        .Field("EndType", &TunedeckRecord::EndType)
        .Field("InOut", &TunedeckRecord::InOut)
        .Field("Rating", &TunedeckRecord::Rating)
        .Field("Live", &TunedeckRecord::Live)
        .Field("DoNotPlay", &TunedeckRecord::DoNotPlay)
        .Field("ID", &TunedeckRecord::ID)
        .Field("AlbumID", &TunedeckRecord::AlbumID)
        .Field("CDDBSTRING", &TunedeckRecord::CDDBSTRING)
        .Field("AssociatedWAVFile", &TunedeckRecord::AssociatedWAVFile)
        .Memo("Recording", &TunedeckRecord::Recording, 256)
        .Memo("PerformanceNotes", &TunedeckRecord::PerformanceNotes, 256)
        .Memo("Notes", &TunedeckRecord::Notes, 2000)
        .Key("SongsByArtist", {"Artist", "Title", "Mix"}, rt::Duplicates)
        .Key("SongsByTitle", {"Title", "Artist"}, rt::Duplicates)
        .Key("SongsByAlbum", {"Album", "Artist", "Side", "TrackNumber", "Title"}, rt::Duplicates)
        .Key("SongsByMedia", {"Media", "FileNumber", "Title"}, rt::Duplicates)
        .Key("SONGSBYCATEGORY", {"CategoryID", "Artist", "Title", "Album"},
             rt::Duplicates | rt::Optional)
        .Key("SONGSBYCHARTNUMBER", {"ChartNumber", "Artist", "Title"},
             rt::Duplicates | rt::Optional)
        .Key("SONGSBYUSERDEFINEDKEY", {"UserDefinedKeyField", "Artist", "Title"},
             rt::Duplicates | rt::Optional)
        .Key("KEYID", {"ID"}, rt::Unique | rt::Optional | rt::Primary)
        .Key("KeyAlbumID", {"AlbumID", "Side", "TrackNumber"}, rt::Duplicates | rt::Optional)
        .Key("KEYBEATSPERMINUTE", {"BeatsPerMinute", "Title", "Artist"},
             rt::Duplicates | rt::Optional)
        .Key("KEYFILENUMBER", {"FileNumber"}, rt::Duplicates | rt::Optional)
        .Key("KEYMIX", {"Mix", "Title", "Artist"}, rt::Duplicates | rt::Optional)
        .Build();
}

rt::FileDecl DeclareTunedeck() {
    // The builder is a named variable because SongLayout takes it by non-const reference, and it
    // has to live until Build has produced the declaration that is returned.
    rt::Declare<TunedeckRecord> d("Tunedeck", "TUN");
    return SongLayout(d.Name("tdpdata"));
}

// The album layout, shared by the catalogue's albums and those of a catalogue imported from.
rt::FileDecl AlbumLayout(rt::Declare<AlbumRecord>& d) {
    // KEYALBUM and KEYARTIST hold the same two fields in opposite order. Both are unique and so
    // forbid the same thing, a second album with the same title and artist; the second key adds
    // the other sort order. CategoryID is a Decimal<11> here but a Long in the song record, so
    // passing it between the two converts it. The ALB_ and IA_ constants depend on the order of
    // the Key calls.
    return d.Version(4)
        .Field("AlbumID", &AlbumRecord::AlbumID)
        .Field("Artist", &AlbumRecord::Artist)
        .Field("Album", &AlbumRecord::Album)
        .Field("Media", &AlbumRecord::Media)
        .Field("FileNumber", &AlbumRecord::FileNumber)
        .Field("ReleaseDate", &AlbumRecord::ReleaseDate)
        .Field("CategoryID", &AlbumRecord::CategoryID)
        .Field("AssociatedWAVFile", &AlbumRecord::AssociatedWAVFile)
        .Field("AssociatedImage", &AlbumRecord::AssociatedImage)
        .Field("CDIdentifier", &AlbumRecord::CDIdentifier)
        .Field("XCCD", &AlbumRecord::XCCD)
        .Field("CDDBSTRING", &AlbumRecord::CDDBSTRING)
        .Field("Playlist", &AlbumRecord::Playlist)
        .Field("Rating", &AlbumRecord::Rating)
        .Field("TotalTime", &AlbumRecord::TotalTime)
        .Memo("Recording", &AlbumRecord::Recording, 256)
        .Memo("Performance", &AlbumRecord::Performance, 256)
        .Memo("Notes", &AlbumRecord::Notes, 2000)
        .Key("KEYALBUMID", {"AlbumID"}, rt::Unique | rt::Optional | rt::Primary)
        .Key("KEYALBUM", {"Album", "Artist"}, rt::Unique | rt::Optional)
        .Key("KEYARTIST", {"Artist", "Album"}, rt::Unique | rt::Optional)
        .Key("KEYCDIDENTIFIER", {"CDIdentifier"}, rt::Unique | rt::Optional)
        .Key("KEYFILENUMBER", {"FileNumber"}, rt::Duplicates | rt::Optional)
        .Key("KEYCATEGORY", {"CategoryID", "Album", "Artist"}, rt::Duplicates | rt::Optional)
        .Key("KEYCATEGORYARTIST", {"CategoryID", "Artist", "Album"}, rt::Duplicates | rt::Optional)
        .Build();
}

rt::FileDecl DeclareAlbum() {
    rt::Declare<AlbumRecord> d("Album", "ALB");
    return AlbumLayout(d.Name("tdpalbum"));
}

// Both keys are unique, so neither a number nor a category name can occur twice. Songs and albums
// store the number, so renaming a category leaves their records as they are.
rt::FileDecl DeclareCategories() {
    return rt::Declare<CategoriesRecord>("Categories", "CAT")
        .Name("TDPCAT")
        .Version(1)
        .Field("CategoryID", &CategoriesRecord::CategoryID)
        .Field("Category", &CategoriesRecord::Category)
        .Key("KeyCategoryID", {"CategoryID"}, rt::Unique | rt::Optional | rt::Primary)
        .Key("KeyCategory", {"Category"}, rt::Unique | rt::Optional)
        .Build();
}

// The name is the whole record and there is no number beside it. Songs and albums keep the media
// text itself, also 20 characters wide, so renaming a record here does not by itself change the
// text stored in them.
rt::FileDecl DeclareMedia() {
    return rt::Declare<MediaRecord>("Media", "MED")
        .Name("tdpmedia")
        .Version(1)
        .Field("Media", &MediaRecord::Media)
        .Key("KeyMedia", {"Media"}, rt::Unique | rt::Optional)
        .Build();
}

// The fields ending in FONTID are Longs, while FontsRecord::FONTID is a Decimal<11>, so a lookup
// in Fonts converts the number. ALBUMID is in no key, so finding the labels of one album means
// reading through the records. KEYLABELTYPE groups the designs by type and sorts each group by
// description.
rt::FileDecl DeclareLabels() {
    return rt::Declare<LabelsRecord>("Labels", "LAB")
        .Name("tdplabel")
        .Version(2)
        .Field("LabelID", &LabelsRecord::LabelID)
        .Field("LABELDESCRIPTION", &LabelsRecord::LABELDESCRIPTION)
        .Field("LABELTYPE", &LabelsRecord::LABELTYPE)
        .Field("ALBUMID", &LabelsRecord::ALBUMID)
        .Field("CDSPINE", &LabelsRecord::CDSPINE)
        .Field("CDSPINEFONTID", &LabelsRecord::CDSPINEFONTID)
        .Field("CDTITLE", &LabelsRecord::CDTITLE)
        .Field("CDTITLEFONTID", &LabelsRecord::CDTITLEFONTID)
        .Field("CDCOVERTEXTFONTID", &LabelsRecord::CDCOVERTEXTFONTID)
        .Field("CDINSIDETEXTFONTID", &LabelsRecord::CDINSIDETEXTFONTID)
        .Field("CDSPINEJUSTIFICATION", &LabelsRecord::CDSPINEJUSTIFICATION)
        .Field("CDTEXTJUSTIFICATION", &LabelsRecord::CDTEXTJUSTIFICATION)
        .Field("CDBACKCOVERJUSTIFICATION", &LabelsRecord::CDBACKCOVERJUSTIFICATION)
        .Field("CASSETTEFLAPFONTID", &LabelsRecord::CASSETTEFLAPFONTID)
        .Field("CASSETTETITLEFONTID", &LabelsRecord::CASSETTETITLEFONTID)
        .Field("CASSETTECONTENTSFONTID", &LabelsRecord::CASSETTECONTENTSFONTID)
        .Field("CASSETTEFORMAT", &LabelsRecord::CASSETTEFORMAT)
        .Field("IMAGENAME", &LabelsRecord::IMAGENAME)
        .Field("IMAGEPOSITIONX", &LabelsRecord::IMAGEPOSITIONX)
        .Field("IMAGEPOSITIONY", &LabelsRecord::IMAGEPOSITIONY)
        .Field("IMAGESIZE", &LabelsRecord::IMAGESIZE)
        .Field("IMAGESIZEX", &LabelsRecord::IMAGESIZEX)
        .Field("IMAGESIZEY", &LabelsRecord::IMAGESIZEY)
        .Memo("CDCoverText", &LabelsRecord::CDCoverText, 3000)
        .Memo("CDINSIDETEXT", &LabelsRecord::CDINSIDETEXT, 3000)
        .Memo("CASSETTEFLAP", &LabelsRecord::CASSETTEFLAP, 1024)
        .Memo("CassetteTitle", &LabelsRecord::CassetteTitle, 1024)
        .Memo("CassetteContentsA", &LabelsRecord::CassetteContentsA, 3000)
        .Memo("CassetteContentsB", &LabelsRecord::CassetteContentsB, 3000)
        .Key("KeyLabelID", {"LabelID"}, rt::Unique | rt::Optional | rt::Primary)
        .Key("KeyLabelDescription", {"LABELDESCRIPTION"}, rt::Unique | rt::Optional)
        .Key("KEYLABELTYPE", {"LABELTYPE", "LABELDESCRIPTION"}, rt::Duplicates | rt::Optional)
        .Build();
}

// KeyTypeFace takes in every field but the number and is unique, so one combination of typeface,
// size, colour and style is stored once. Size is text, so "10" and "010" are different sizes to
// the key.
rt::FileDecl DeclareFonts() {
    return rt::Declare<FontsRecord>("Fonts", "FON")
        .Name("tdpfont")
        .Version(1)
        .Field("FONTID", &FontsRecord::FONTID)
        .Field("TYPEFACE", &FontsRecord::TYPEFACE)
        .Field("SIZE", &FontsRecord::SIZE)
        .Field("COLOUR", &FontsRecord::COLOUR)
        .Field("STYLE", &FontsRecord::STYLE)
        .Key("KeyFontID", {"FONTID"}, rt::Unique | rt::Optional | rt::Primary)
        .Key("KeyTypeFace", {"TYPEFACE", "SIZE", "COLOUR", "STYLE"}, rt::Unique | rt::Optional)
        .Build();
}

// Instance leads the unique key, so several sets of tracks can be staged side by side: instances 1
// and 2 may both hold side 1 track 5, but one instance cannot hold it twice. Track has three
// digits and reaches 999, whereas TunedeckRecord::TrackNumber is a byte and ends at 255.
rt::FileDecl DeclareAddWizard() {
    return rt::Declare<AddWizardRecord>("AddWizard", "AW")
        .Name("TDPAdWiz")
        .Version(2)
        .Field("Instance", &AddWizardRecord::Instance)
        .Field("Side", &AddWizardRecord::Side)
        .Field("Track", &AddWizardRecord::Track)
        .Field("ARTIST", &AddWizardRecord::ARTIST)
        .Field("TITLE", &AddWizardRecord::TITLE)
        .Field("TIME", &AddWizardRecord::TIME)
        .Key("KeyInstance", {"Instance", "Side", "Track"}, rt::Unique | rt::Optional | rt::Primary)
        .Build();
}

// PlaylistID is the value the entries in PlaylistDetails repeat. This layout declares no link
// between the two files, so code that deletes a playlist has to deal with its entries too.
rt::FileDecl DeclarePlaylistMaster() {
    return rt::Declare<PlaylistMasterRecord>("PlaylistMaster", "PLD")
        .Name("tdpplist")
        .Version(1)
        .Field("PlaylistID", &PlaylistMasterRecord::PlaylistID)
        .Field("PlaylistDescription", &PlaylistMasterRecord::PlaylistDescription)
        .Field("LastEditDate", &PlaylistMasterRecord::LastEditDate)
        .Memo("Notes", &PlaylistMasterRecord::Notes, 1000)
        .Key("KeyPlaylistID", {"PlaylistID"}, rt::Unique | rt::Optional | rt::Primary)
        .Key("KEYPLAYLISTDESCRIPTION", {"PlaylistDescription"}, rt::Unique | rt::Optional)
        .Build();
}

// KeyPlaylistID returns the entries of one playlist in sequence order and is unique, so two
// entries cannot share a number even for a moment: swapping entries 3 and 4 needs a spare number
// in between. KeyID allows duplicates because one song may stand in several playlists, or more
// than once in the same one.
rt::FileDecl DeclarePlaylistDetails() {
    return rt::Declare<PlaylistDetailsRecord>("PlaylistDetails", "PLA")
        .Name("tdppldet")
        .Version(2)
        .Field("PlaylistID", &PlaylistDetailsRecord::PlaylistID)
        .Field("PlaylistSeq", &PlaylistDetailsRecord::PlaylistSeq)
        .Field("ID", &PlaylistDetailsRecord::ID)
        .Field("PlaylistNotes", &PlaylistDetailsRecord::PlaylistNotes)
        .Field("LASTWEEK", &PlaylistDetailsRecord::LASTWEEK)
        .Field("THISWEEK", &PlaylistDetailsRecord::THISWEEK)
        .Field("HIGHESTCHARTPOSITION", &PlaylistDetailsRecord::HIGHESTCHARTPOSITION)
        .Key("KeyPlaylistID", {"PlaylistID", "PlaylistSeq"},
             rt::Unique | rt::Optional | rt::Primary)
        .Key("KeyID", {"ID"}, rt::Duplicates)
        .Build();
}

// The primary key is the second one here, so TIP_KEYID is position 1 and not 0. The tip is a fixed
// text of 1024 characters rather than a memo, and it is also a key component, so the same tip
// cannot be stored twice.
rt::FileDecl DeclareTDPTips() {
    return rt::Declare<TDPTipsRecord>("TDPTips", "TIP")
        .Name("TDPTIPS")
        .Version(0)
        .Field("TIP", &TDPTipsRecord::TIP)
        .Field("ID", &TDPTipsRecord::ID)
        .Key("KEYTIP", {"TIP"}, rt::Unique | rt::Optional)
        .Key("KEYID", {"ID"}, rt::Unique | rt::Optional | rt::Primary)
        .Build();
}

// DATATYPE is unique, so a setting has at most one record: changing it means updating that record,
// not adding another. This is the one declaration that names an owner.
rt::FileDecl DeclareConfiguration() {
    return rt::Declare<ConfigurationRecord>("Configuration", "CF")
        .Name("TDPConf")
        .Version(1)
        .Owner(tdp::ConfigurationOwner)
        .Field("DATATYPE", &ConfigurationRecord::DATATYPE)
        .Field("DATAVALUE", &ConfigurationRecord::DATAVALUE)
        .Key("KEYDATATYPE", {"DATATYPE"}, rt::Unique | rt::Optional)
        .Build();
}

rt::FileDecl DeclareImportSongs() {
    rt::Declare<TunedeckRecord> d("ImportSongs", "IS");
    // The lambda reads ImportSongsName when it is called, so the same file object can serve one
    // catalogue folder after another. Sharing SongLayout also means that the imported file is
    // declared with the same version and keys as the catalogue's own.
    return SongLayout(d.NameFrom([] { return ImportSongsName.str(); }));
}

// Counterpart of DeclareImportSongs. The two names are separate globals, so both have to be
// changed when another folder is chosen, or songs and albums would come from different catalogues.
rt::FileDecl DeclareImportAlbums() {
    rt::Declare<AlbumRecord> d("ImportAlbums", "IA");
    return AlbumLayout(d.NameFrom([] { return ImportAlbumsName.str(); }));
}

// The line files choose the ASCII driver and declare neither a version nor keys, so no rt::Key
// constants exist for them. Date and time are text columns here, unlike the Long dates of the
// catalogue records.
rt::FileDecl DeclareEventLog() {
    return rt::Declare<EventLogRecord>("EventLog", "EVL")
        .Name("TDPEvent.LOG")
        .Driver("ASCII")
        .Field("LOGDATE", &EventLogRecord::LOGDATE)
        .Field("LOGTIME", &EventLogRecord::LOGTIME)
        .Field("LOGLABEL", &EventLogRecord::LOGLABEL)
        .Field("LOGDATA", &EventLogRecord::LOGDATA)
        .Build();
}

rt::FileDecl DeclareTextLineFile() {
    return rt::Declare<TextLineFileRecord>("TextLineFile", "INP")
        .NameFrom([] { return TextLineFileName.str(); })
        .Driver("ASCII")
        .Field("LINE", &TextLineFileRecord::LINE)
        .Build();
}

// The prefix is empty, so the buffer is reached in code as CsvFileBuffer. Its line holds 16000
// characters against 1024 in TextLineFile.
rt::FileDecl DeclareCsvFile() {
    return rt::Declare<CsvFileRecord>("CsvFile", "")
        .NameFrom([] { return CsvFileName.str(); })
        .Driver("ASCII")
        .Field("Line", &CsvFileRecord::Line)
        .Build();
}

} // namespace

// Each declaration function runs once, while the program's globals are being constructed, and its
// result is joined to the matching buffer. The order between source files is not fixed, so the
// constructor of a global elsewhere must not rely on these objects.
rt::DataFile Tunedeck(DeclareTunedeck(), &TUN);
rt::DataFile Album(DeclareAlbum(), &ALB);
rt::DataFile Categories(DeclareCategories(), &CAT);
rt::DataFile Media(DeclareMedia(), &MED);
rt::DataFile Labels(DeclareLabels(), &LAB);
rt::DataFile Fonts(DeclareFonts(), &FON);
rt::DataFile AddWizard(DeclareAddWizard(), &AW);
rt::DataFile PlaylistMaster(DeclarePlaylistMaster(), &PLD);
rt::DataFile PlaylistDetails(DeclarePlaylistDetails(), &PLA);
rt::DataFile TDPTips(DeclareTDPTips(), &TIP);
rt::DataFile Configuration(DeclareConfiguration(), &CF);
rt::DataFile ImportSongs(DeclareImportSongs(), &IS);
rt::DataFile ImportAlbums(DeclareImportAlbums(), &IA);
rt::AsciiFile EventLog(DeclareEventLog(), &EVL);
rt::AsciiFile TextLineFile(DeclareTextLineFile(), &INP);
rt::AsciiFile CsvFile(DeclareCsvFile(), &CsvFileBuffer);

// The number is the place of the key among the Key calls of the layout, counted from 0: KEYID is
// the eighth call in SongLayout, hence 7. The compiler cannot check this. A key inserted before it
// would leave TUN_KEYID pointing at its neighbour, so add new keys at the end or renumber. The
// constants are visible to other source files only because files.h declares them extern; a plain
// const would stay local to this one.
const rt::Key TUN_SongsByArtist{&Tunedeck, 0};
const rt::Key TUN_SongsByTitle{&Tunedeck, 1};
const rt::Key TUN_SongsByAlbum{&Tunedeck, 2};
const rt::Key TUN_SongsByMedia{&Tunedeck, 3};
const rt::Key TUN_SONGSBYCATEGORY{&Tunedeck, 4};
const rt::Key TUN_SONGSBYCHARTNUMBER{&Tunedeck, 5};
const rt::Key TUN_SONGSBYUSERDEFINEDKEY{&Tunedeck, 6};
const rt::Key TUN_KEYID{&Tunedeck, 7};
const rt::Key TUN_KeyAlbumID{&Tunedeck, 8};
const rt::Key TUN_KEYBEATSPERMINUTE{&Tunedeck, 9};
const rt::Key TUN_KEYFILENUMBER{&Tunedeck, 10};
const rt::Key TUN_KEYMIX{&Tunedeck, 11};
const rt::Key ALB_KEYALBUMID{&Album, 0};
const rt::Key ALB_KEYALBUM{&Album, 1};
const rt::Key ALB_KEYARTIST{&Album, 2};
const rt::Key ALB_KEYCDIDENTIFIER{&Album, 3};
const rt::Key ALB_KEYFILENUMBER{&Album, 4};
const rt::Key ALB_KEYCATEGORY{&Album, 5};
const rt::Key ALB_KEYCATEGORYARTIST{&Album, 6};
const rt::Key CAT_KeyCategoryID{&Categories, 0};
const rt::Key CAT_KeyCategory{&Categories, 1};
const rt::Key MED_KeyMedia{&Media, 0};
const rt::Key LAB_KeyLabelID{&Labels, 0};
const rt::Key LAB_KeyLabelDescription{&Labels, 1};
const rt::Key LAB_KEYLABELTYPE{&Labels, 2};
const rt::Key FON_KeyFontID{&Fonts, 0};
const rt::Key FON_KeyTypeFace{&Fonts, 1};
const rt::Key AW_KeyInstance{&AddWizard, 0};
const rt::Key PLD_KeyPlaylistID{&PlaylistMaster, 0};
const rt::Key PLD_KEYPLAYLISTDESCRIPTION{&PlaylistMaster, 1};
const rt::Key PLA_KeyPlaylistID{&PlaylistDetails, 0};
const rt::Key PLA_KeyID{&PlaylistDetails, 1};
const rt::Key TIP_KEYTIP{&TDPTips, 0};
const rt::Key TIP_KEYID{&TDPTips, 1};
const rt::Key CF_KEYDATATYPE{&Configuration, 0};
// These numbers repeat those of the TUN_ constants because both files are built by SongLayout;
// change the two groups together.
const rt::Key IS_SongsByArtist{&ImportSongs, 0};
const rt::Key IS_SongsByTitle{&ImportSongs, 1};
const rt::Key IS_SongsByAlbum{&ImportSongs, 2};
const rt::Key IS_SongsByMedia{&ImportSongs, 3};
const rt::Key IS_SONGSBYCATEGORY{&ImportSongs, 4};
const rt::Key IS_SONGSBYCHARTNUMBER{&ImportSongs, 5};
const rt::Key IS_SONGSBYUSERDEFINEDKEY{&ImportSongs, 6};
const rt::Key IS_KEYID{&ImportSongs, 7};
const rt::Key IS_KeyAlbumID{&ImportSongs, 8};
const rt::Key IS_KEYBEATSPERMINUTE{&ImportSongs, 9};
const rt::Key IS_KEYFILENUMBER{&ImportSongs, 10};
const rt::Key IS_KEYMIX{&ImportSongs, 11};
// Same positions as the ALB_ constants, since both come from AlbumLayout.
const rt::Key IA_KEYALBUMID{&ImportAlbums, 0};
const rt::Key IA_KEYALBUM{&ImportAlbums, 1};
const rt::Key IA_KEYARTIST{&ImportAlbums, 2};
const rt::Key IA_KEYCDIDENTIFIER{&ImportAlbums, 3};
const rt::Key IA_KEYFILENUMBER{&ImportAlbums, 4};
const rt::Key IA_KEYCATEGORY{&ImportAlbums, 5};
const rt::Key IA_KEYCATEGORYARTIST{&ImportAlbums, 6};

namespace tdp {
// Builds a new list on each call, holding pointers to the globals above, which the caller must not
// delete. It names all thirteen DataFile objects and none of the line files. The list is kept by
// hand, so a new keyed file has to be entered here as well.
std::vector<rt::DataFile*> RegisteredFiles() {
    return {&AddWizard,    &Album,           &Categories,    &Configuration, &Fonts,
            &ImportAlbums, &ImportSongs,     &Labels,        &TDPTips,       &Media,
            &Tunedeck,     &PlaylistDetails, &PlaylistMaster};
}
} // namespace tdp
