// The staged-track forms: UpdateAddWizardNoArtist (track, title and time, for a
// single-artist album) and UpdateAddWizard (the same with the track's artist, for a
// compilation). Members of the record form over AddWizard; called by the quick-add windows
// with the calling protocol. An insert reserves the next track of the window's instance
// (ThreadInstance when the form is called) at once.
#pragma once

namespace tdp {

// Control numbers, shared by both forms.
enum : int {
    kTrackFormTrackPrompt = 1,
    kTrackFormTrack,
    kTrackFormArtistPrompt,
    kTrackFormArtist,
    kTrackFormTitlePrompt,
    kTrackFormTitle,
    kTrackFormTimePrompt,
    kTrackFormTime,
    kTrackFormOk,
    kTrackFormCancel,
};

void UpdateAddWizardNoArtist();
void UpdateAddWizard();

} // namespace tdp
