// The reports the user lays out in the report wizard (albums, songs, a playlist), and the
// registration of these and of the playlist reports.
#pragma once

namespace tdp {

void ReportWizardAlbums();
void ReportWizardSongs();
void ReportWizardPlaylist();

// "ReportPlaylist", "ReportTop40", "ReportWizardAlbums", "ReportWizardSongs",
// "ReportWizardPlaylist".
void RegisterWizardReportProcedures();

} // namespace tdp
