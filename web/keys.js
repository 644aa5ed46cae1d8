// The editor's keys from the browser's key events: what a keydown means to
// the editor, as the terminal's key decoder gives it. A pure table, shared by
// the page and its tests.
'use strict';

const KEY_CHARACTER = 0;  // the kinds of input the editor reads, in its order
const KEY_KEY = 1;
const KEY_POINTER = 4;
// What the pointer did, in the editor's order.
const POINTER_PRESS = 0, POINTER_RELEASE = 1, POINTER_WHEEL_UP = 2, POINTER_WHEEL_DOWN = 3;

// Keys without a character, by KeyboardEvent.key, and their PC key words.
const namedKeys = {
    ArrowUp: 0x4800, ArrowDown: 0x5000, ArrowLeft: 0x4B00, ArrowRight: 0x4D00,
    Home: 0x4700, End: 0x4F00, PageUp: 0x4900, PageDown: 0x5100,
    Insert: 0x5200, Delete: 0x5300,
    F1: 0x3B00, F2: 0x3C00, F3: 0x3D00, F4: 0x3E00, F5: 0x3F00, F6: 0x4000,
    F7: 0x4100, F8: 0x4200, F9: 0x4300, F10: 0x4400, F11: 0x8500, F12: 0x8600,
};
// The ones with a word of their own with Ctrl alone.
const ctrlKeys = {Home: 0x7700, End: 0x7500};
// The keypad's digits with Num Lock on: the digit with the scan code of the
// cursor key it shares, so that it moves as that key does.
const keypadDigits = [0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939];
// Keys that type a control character, whatever Shift or Ctrl say.
const controlKeys = {Enter: 0x0D, Escape: 0x1B, Backspace: 0x08, Tab: 0x09};
// Ctrl with these gives the control character that a terminal sends for it.
const ctrlCharacters = {'[': 0x1B, '\\': 0x1C, ']': 0x1D};
// Ctrl with these zooms the page: the browser's.
const zoomKeys = '+-=_0';

const DOM_KEY_LOCATION_NUMPAD = 3;

const nothing = {kind: KEY_KEY, word: 0};  // a key of no meaning to the editor, kept from the browser too

// What the keydown e means: {kind, word} for a key, {kind, ch} for a
// character, or null for one that the browser or an input method should have
// (modifiers alone, a key in composition, the system's own shortcuts).
function keyInput(e) {
    if (e.isComposing || e.keyCode === 229) return null;
    if (e.metaKey) return null;
    const key = e.key;
    const altGraph = e.altGraph === true;
    const alt = e.altKey && !altGraph;
    const ctrl = e.ctrlKey && !altGraph;
    if (key in namedKeys) {
        if (!e.shiftKey && !ctrl && !alt) return {kind: KEY_KEY, word: namedKeys[key]};
        if (ctrl && !e.shiftKey && !alt && key in ctrlKeys) return {kind: KEY_KEY, word: ctrlKeys[key]};
        return nothing;
    }
    if (key in controlKeys) return alt ? nothing : {kind: KEY_CHARACTER, ch: controlKeys[key]};
    const chars = Array.from(key);
    if (chars.length !== 1) return null;  // a modifier, a dead key, a media key
    if (alt) return nothing;
    if (e.location === DOM_KEY_LOCATION_NUMPAD && key >= '0' && key <= '9' && !ctrl) {
        return {kind: KEY_KEY, word: keypadDigits[key.charCodeAt(0) - 0x30]};
    }
    if (ctrl) {
        if (zoomKeys.includes(key)) return null;
        if (/^[a-z]$/i.test(key)) return {kind: KEY_CHARACTER, ch: key.toUpperCase().charCodeAt(0) & 0x1F};
        return key in ctrlCharacters ? {kind: KEY_CHARACTER, ch: ctrlCharacters[key]} : nothing;
    }
    return {kind: KEY_CHARACTER, ch: chars[0].codePointAt(0)};
}

if (typeof module !== 'undefined') module.exports = {keyInput, KEY_CHARACTER, KEY_KEY};
