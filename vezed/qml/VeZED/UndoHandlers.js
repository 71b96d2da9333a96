.pragma library

// What going back from a wizard page undoes: the undo manager calls these with the context
// given when the page was pushed.

// Back from the pages of a profile begun with "New": the half-made profile goes.
function pmwpUndoNewProfile(ctx) {
    ctx.profilesManager.selectProfile(-1)
    ctx.profilesManager.removeProfile(ctx.profileName)
}

// Back from the pages of a profile opened with "Edit": its edits give way to the saved file.
function pmwpUndoEditProfile(ctx) {
    ctx.selectedProfile.reload()
}
