.pragma library

// Whether the project update page starts downloading by itself: only for a named profile that
// knows where its project's descriptor is but has no main project file yet.
function applyAutoDownloadRule(navigator, profile) {
    navigator.autoStartDownloadingProject = !!profile && !profile.gotMainProjectFile && profile.name !== ""
        && profile.projectDescFileUrl !== ""
}
