.pragma library

// The one test of a number typed into a field: digits only (no sign, point or blank), and
// from `least` to `most`, both included.
function isWholeNumberIn(text, least, most) {
    return /^[0-9]+$/.test(text) && Number(text) >= least && Number(text) <= most
}
