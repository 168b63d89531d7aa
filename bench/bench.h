// The benchmark sets of tdpbench; each takes its own arguments and prints its figures.
#pragma once

#include <string>
#include <vector>

// Declares one entry point per benchmark set, all taking the arguments as strings, so a caller can
// treat them alike. The data, browse, backup and CD player sets return 0 when they finish and 1
// when a step they depend on fails, and they work inside a folder they enter for the length of the
// call.
int RunDataBench(const std::vector<std::string>& args);
int RunBrowseBench(const std::vector<std::string>& args);
// Adds --rows 2100000 itself when the arguments lack --rows, instead of taking the shared default
// of 1,000,000.
int RunBackupBench(const std::vector<std::string>& args);
int RunArchiveBench(const std::vector<std::string>& args);
int RunSongsBench(const std::vector<std::string>& args);
int RunReportBench(const std::vector<std::string>& args);
int RunAlbumSongsBench(const std::vector<std::string>& args);
int RunAlbumsBench(const std::vector<std::string>& args);
int RunPlaylistsBench(const std::vector<std::string>& args);
int RunExploreBench(const std::vector<std::string>& args);
int RunHousekeepingBench(const std::vector<std::string>& args);
int RunLabelsBench(const std::vector<std::string>& args);
int RunLabelPrintsBench(const std::vector<std::string>& args);
int RunTpsfixBench(const std::vector<std::string>& args);
int RunSubmissionBench(const std::vector<std::string>& args);
int RunEntryBench(const std::vector<std::string>& args);
int RunExchangeBench(const std::vector<std::string>& args);
int RunWizardBench(const std::vector<std::string>& args);
int RunDesignerBench(const std::vector<std::string>& args);
int RunLayoutEditorBench(const std::vector<std::string>& args);
int RunDesignedReportsBench(const std::vector<std::string>& args);
// Fills its own catalogue of fixed size, so --rows has no effect here.
int RunCdPlayerBench(const std::vector<std::string>& args);
int RunStartBench(const std::vector<std::string>& args);
// The album wizards' figures, run by the entry set over its song file.
int RunAlbumWizardFigures();
