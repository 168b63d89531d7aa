// The data files of the catalogue: their record layouts, keys and file objects, shared by
// every program that reads the catalogue. A file's record buffer is the global named by its
// prefix (`TUN.Artist`), its file object the global named by its label (`Tunedeck`), and
// each key a global named prefix_key (`TUN_SongsByArtist`).
#pragma once

#include "runtime/data/asciifile.h"
#include "runtime/data/datafile.h"

#include <string>
#include <vector>

struct TunedeckRecord {
    rt::FixedText<50> Artist;
    rt::FixedText<50> Title;
    rt::FixedText<30> Mix;
    rt::FixedText<50> Album;
    rt::FixedText<20> Media;
    rt::FixedText<20> FileNumber;
    rt::Long ReleaseDate = 0;
    rt::Long CategoryID = 0;
    rt::Byte ChartNumber = 0;
    rt::Byte TrackNumber = 0;
    rt::Byte Side = 0;
    rt::Long Time = 0;
    rt::FixedText<30> UserDefinedKeyField;
    rt::FixedText<80> AdditionalInformation1;
    rt::FixedText<80> AdditionalInformation2;
    rt::FixedText<80> AdditionalInformation3;
    rt::Long BeatsPerMinute = 0;
    rt::FixedText<30> Style;
    rt::FixedText<80> Composer;
    rt::Long LastPlayed = 0;
    rt::Byte Skips = 0;
    rt::FixedText<6> EndType;
    rt::FixedText<20> InOut;
    rt::Byte Rating = 0;
    rt::Byte Live = 0;
    rt::Byte DoNotPlay = 0;
    rt::Long ID = 0;
    rt::Long AlbumID = 0;
    rt::FixedText<8> CDDBSTRING;
    rt::FixedText<128> AssociatedWAVFile;
    std::string Recording;        // memo, at most 256 characters
    std::string PerformanceNotes; // memo, at most 256 characters
    std::string Notes;            // memo, at most 2000 characters
    bool operator==(const TunedeckRecord&) const = default;
};

struct AlbumRecord {
    rt::Long AlbumID = 0;
    rt::FixedText<50> Artist;
    rt::FixedText<50> Album;
    rt::FixedText<20> Media;
    rt::FixedText<20> FileNumber;
    rt::Long ReleaseDate = 0;
    rt::Decimal<11> CategoryID;
    rt::FixedText<128> AssociatedWAVFile;
    rt::FixedText<128> AssociatedImage;
    rt::FixedText<24> CDIdentifier;
    rt::FixedText<32> XCCD;
    rt::FixedText<255> CDDBSTRING;
    rt::FixedText<70> Playlist;
    rt::Byte Rating = 0;
    rt::Long TotalTime = 0;
    std::string Recording;   // memo, at most 256 characters
    std::string Performance; // memo, at most 256 characters
    std::string Notes;       // memo, at most 2000 characters
    bool operator==(const AlbumRecord&) const = default;
};

struct CategoriesRecord {
    rt::Decimal<11> CategoryID;
    rt::FixedText<30> Category;
    bool operator==(const CategoriesRecord&) const = default;
};

struct MediaRecord {
    rt::FixedText<20> Media;
    bool operator==(const MediaRecord&) const = default;
};

struct LabelsRecord {
    rt::Decimal<11> LabelID;
    rt::FixedText<30> LABELDESCRIPTION;
    rt::FixedText<9> LABELTYPE;
    rt::Long ALBUMID = 0;
    rt::FixedText<100> CDSPINE;
    rt::Long CDSPINEFONTID = 0;
    rt::FixedText<100> CDTITLE;
    rt::Long CDTITLEFONTID = 0;
    rt::Long CDCOVERTEXTFONTID = 0;
    rt::Long CDINSIDETEXTFONTID = 0;
    rt::FixedText<6> CDSPINEJUSTIFICATION;
    rt::FixedText<6> CDTEXTJUSTIFICATION;
    rt::FixedText<6> CDBACKCOVERJUSTIFICATION;
    rt::Long CASSETTEFLAPFONTID = 0;
    rt::Long CASSETTETITLEFONTID = 0;
    rt::Long CASSETTECONTENTSFONTID = 0;
    rt::FixedText<20> CASSETTEFORMAT;
    rt::FixedText<255> IMAGENAME;
    rt::Long IMAGEPOSITIONX = 0;
    rt::Long IMAGEPOSITIONY = 0;
    rt::FixedText<20> IMAGESIZE;
    rt::Long IMAGESIZEX = 0;
    rt::FixedText<20> IMAGESIZEY;
    std::string CDCoverText;       // memo, at most 3000 characters
    std::string CDINSIDETEXT;      // memo, at most 3000 characters
    std::string CASSETTEFLAP;      // memo, at most 1024 characters
    std::string CassetteTitle;     // memo, at most 1024 characters
    std::string CassetteContentsA; // memo, at most 3000 characters
    std::string CassetteContentsB; // memo, at most 3000 characters
    bool operator==(const LabelsRecord&) const = default;
};

struct FontsRecord {
    rt::Decimal<11> FONTID;
    rt::FixedText<32> TYPEFACE;
    rt::FixedText<32> SIZE;
    rt::FixedText<32> COLOUR;
    rt::FixedText<32> STYLE;
    bool operator==(const FontsRecord&) const = default;
};

struct AddWizardRecord {
    rt::Decimal<11> Instance;
    rt::Byte Side = 0;
    rt::Decimal<3> Track;
    rt::FixedText<50> ARTIST;
    rt::FixedText<50> TITLE;
    rt::Long TIME = 0;
    bool operator==(const AddWizardRecord&) const = default;
};

struct PlaylistMasterRecord {
    rt::Long PlaylistID = 0;
    rt::FixedText<30> PlaylistDescription;
    rt::Long LastEditDate = 0;
    std::string Notes; // memo, at most 1000 characters
    bool operator==(const PlaylistMasterRecord&) const = default;
};

struct PlaylistDetailsRecord {
    rt::Long PlaylistID = 0;
    rt::Decimal<11> PlaylistSeq;
    rt::Decimal<11> ID;
    rt::FixedText<40> PlaylistNotes;
    rt::FixedText<3> LASTWEEK;
    rt::FixedText<3> THISWEEK;
    rt::FixedText<3> HIGHESTCHARTPOSITION;
    bool operator==(const PlaylistDetailsRecord&) const = default;
};

struct TDPTipsRecord {
    rt::FixedText<1024> TIP;
    rt::Long ID = 0;
    bool operator==(const TDPTipsRecord&) const = default;
};

struct ConfigurationRecord {
    rt::FixedText<40> DATATYPE;
    rt::FixedText<80> DATAVALUE;
    bool operator==(const ConfigurationRecord&) const = default;
};

// Line files.
struct EventLogRecord {
    rt::FixedText<12> LOGDATE; // date in picture d3
    rt::FixedText<10> LOGTIME; // time in picture t7
    rt::FixedText<30> LOGLABEL;
    rt::FixedText<50> LOGDATA;
    bool operator==(const EventLogRecord&) const = default;
};

struct TextLineFileRecord {
    rt::FixedText<1024> LINE;
    bool operator==(const TextLineFileRecord&) const = default;
};

struct CsvFileRecord {
    rt::FixedText<16000> Line;
    bool operator==(const CsvFileRecord&) const = default;
};

// Record buffers, by prefix. The prefix also leads the names bound for expressions
// ("TUN:Artist"); GLO leads the bound names of globals ("GLO:Delimiter"), which have no file.
//
//   TUN  Tunedeck         the songs ("tdpdata")
//   ALB  Album            the albums ("tdpalbum")
//   CAT  Categories       the categories ("TDPCAT")
//   MED  Media            the media formats ("tdpmedia")
//   LAB  Labels           the label designs ("tdplabel")
//   FON  Fonts            the favourite fonts of labels ("tdpfont")
//   AW   AddWizard        the album wizards' staging file: one record per track ("TDPAdWiz")
//   PLD  PlaylistMaster   the playlist masters: one record per playlist ("tdpplist")
//   PLA  PlaylistDetails  the playlist entries: one record per song of a playlist ("tdppldet")
//   TIP  TDPTips          the tips of the day ("TDPTIPS")
//   CF   Configuration    typed configuration values, DATATYPE and DATAVALUE ("TDPConf")
//   IS   ImportSongs      the songs of another catalogue folder (ImportSongsName)
//   IA   ImportAlbums     the albums of another catalogue folder (ImportAlbumsName)
//   EVL  EventLog         the lines of the CD player's event log ("TDPEvent.LOG")
//   INP  TextLineFile     the lines of a text file read line by line (TextLineFileName)
//
// CsvFileBuffer, without a prefix, is the comma-separated work line of CsvFile.

extern TunedeckRecord TUN;
extern AlbumRecord ALB;
extern CategoriesRecord CAT;
extern MediaRecord MED;
extern LabelsRecord LAB;
extern FontsRecord FON;
extern AddWizardRecord AW;
extern PlaylistMasterRecord PLD;
extern PlaylistDetailsRecord PLA;
extern TDPTipsRecord TIP;
extern ConfigurationRecord CF;
extern TunedeckRecord IS;
extern AlbumRecord IA;
extern EventLogRecord EVL;
extern TextLineFileRecord INP;
extern CsvFileRecord CsvFileBuffer;

// File names set at run time: the other catalogue's files and the line files' names.
extern rt::FixedText<255> ImportSongsName;
extern rt::FixedText<255> ImportAlbumsName;
extern rt::FixedText<255> TextLineFileName;
extern rt::FixedText<80> CsvFileName;

// File objects.

extern rt::DataFile Tunedeck;
extern rt::DataFile Album;
extern rt::DataFile Categories;
extern rt::DataFile Media;
extern rt::DataFile Labels;
extern rt::DataFile Fonts;
extern rt::DataFile AddWizard;
extern rt::DataFile PlaylistMaster;
extern rt::DataFile PlaylistDetails;
extern rt::DataFile TDPTips;
extern rt::DataFile Configuration;
extern rt::DataFile ImportSongs;
extern rt::DataFile ImportAlbums;
extern rt::AsciiFile EventLog;
extern rt::AsciiFile TextLineFile;
extern rt::AsciiFile CsvFile;

// Keys.

extern const rt::Key TUN_SongsByArtist;
extern const rt::Key TUN_SongsByTitle;
extern const rt::Key TUN_SongsByAlbum;
extern const rt::Key TUN_SongsByMedia;
extern const rt::Key TUN_SONGSBYCATEGORY;
extern const rt::Key TUN_SONGSBYCHARTNUMBER;
extern const rt::Key TUN_SONGSBYUSERDEFINEDKEY;
extern const rt::Key TUN_KEYID;
extern const rt::Key TUN_KeyAlbumID;
extern const rt::Key TUN_KEYBEATSPERMINUTE;
extern const rt::Key TUN_KEYFILENUMBER;
extern const rt::Key TUN_KEYMIX;
extern const rt::Key ALB_KEYALBUMID;
extern const rt::Key ALB_KEYALBUM;
extern const rt::Key ALB_KEYARTIST;
extern const rt::Key ALB_KEYCDIDENTIFIER;
extern const rt::Key ALB_KEYFILENUMBER;
extern const rt::Key ALB_KEYCATEGORY;
extern const rt::Key ALB_KEYCATEGORYARTIST;
extern const rt::Key CAT_KeyCategoryID;
extern const rt::Key CAT_KeyCategory;
extern const rt::Key MED_KeyMedia;
extern const rt::Key LAB_KeyLabelID;
extern const rt::Key LAB_KeyLabelDescription;
extern const rt::Key LAB_KEYLABELTYPE;
extern const rt::Key FON_KeyFontID;
extern const rt::Key FON_KeyTypeFace;
extern const rt::Key AW_KeyInstance;
extern const rt::Key PLD_KeyPlaylistID;
extern const rt::Key PLD_KEYPLAYLISTDESCRIPTION;
extern const rt::Key PLA_KeyPlaylistID;
extern const rt::Key PLA_KeyID;
extern const rt::Key TIP_KEYTIP;
extern const rt::Key TIP_KEYID;
extern const rt::Key CF_KEYDATATYPE;
extern const rt::Key IS_SongsByArtist;
extern const rt::Key IS_SongsByTitle;
extern const rt::Key IS_SongsByAlbum;
extern const rt::Key IS_SongsByMedia;
extern const rt::Key IS_SONGSBYCATEGORY;
extern const rt::Key IS_SONGSBYCHARTNUMBER;
extern const rt::Key IS_SONGSBYUSERDEFINEDKEY;
extern const rt::Key IS_KEYID;
extern const rt::Key IS_KeyAlbumID;
extern const rt::Key IS_KEYBEATSPERMINUTE;
extern const rt::Key IS_KEYFILENUMBER;
extern const rt::Key IS_KEYMIX;
extern const rt::Key IA_KEYALBUMID;
extern const rt::Key IA_KEYALBUM;
extern const rt::Key IA_KEYARTIST;
extern const rt::Key IA_KEYCDIDENTIFIER;
extern const rt::Key IA_KEYFILENUMBER;
extern const rt::Key IA_KEYCATEGORY;
extern const rt::Key IA_KEYCATEGORYARTIST;

namespace tdp {

// The owner password of `Configuration`: a setting whose default is the build's value. It is
// handed to the file layer only; never log, show or pass it on a command line.
std::string ConfigurationOwner();
void SetConfigurationOwner(std::string password);

// The keyed files the upgrader is told about at start, in registration order.
std::vector<rt::DataFile*> RegisteredFiles();

} // namespace tdp
