// The browser's key events as the editor's keys: node --test keys_test.js
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const {keyInput, KEY_CHARACTER, KEY_KEY} = require('../../web/keys.js');

const key = word => ({kind: KEY_KEY, word});
const ch = c => ({kind: KEY_CHARACTER, ch: typeof c === 'string' ? c.codePointAt(0) : c});
const NOTHING = key(0);
const NUMPAD = 3;

// [what, event, meaning]: every key the table screen, the line editor and the
// questions read, and the keys around them that must do nothing.
const cases = [
    ['Up', {key: 'ArrowUp'}, key(0x4800)],
    ['Down', {key: 'ArrowDown'}, key(0x5000)],
    ['Left', {key: 'ArrowLeft'}, key(0x4B00)],
    ['Right', {key: 'ArrowRight'}, key(0x4D00)],
    ['Home', {key: 'Home'}, key(0x4700)],
    ['End', {key: 'End'}, key(0x4F00)],
    ['Ctrl-Home', {key: 'Home', ctrlKey: true}, key(0x7700)],
    ['Ctrl-End', {key: 'End', ctrlKey: true}, key(0x7500)],
    ['PageUp', {key: 'PageUp'}, key(0x4900)],
    ['PageDown', {key: 'PageDown'}, key(0x5100)],
    ['Delete', {key: 'Delete'}, key(0x5300)],
    ['F2', {key: 'F2'}, key(0x3C00)],
    ['F3', {key: 'F3'}, key(0x3D00)],
    ['F12', {key: 'F12'}, key(0x8600)],
    ['Space', {key: ' '}, ch(' ')],
    ['Enter', {key: 'Enter'}, ch(0x0D)],
    ['keypad Enter', {key: 'Enter', location: NUMPAD}, ch(0x0D)],
    ['Esc', {key: 'Escape'}, ch(0x1B)],
    ['Backspace', {key: 'Backspace'}, ch(0x08)],
    ['Tab', {key: 'Tab'}, ch(0x09)],
    ['s', {key: 's'}, ch('s')],
    ['S', {key: 'S', shiftKey: true}, ch('S')],
    ['Ctrl-S', {key: 's', ctrlKey: true}, ch(0x13)],
    ['Ctrl-S with Caps Lock', {key: 'S', ctrlKey: true}, ch(0x13)],
    ['Ctrl-R', {key: 'r', ctrlKey: true}, ch(0x12)],
    ['Ctrl-L', {key: 'l', ctrlKey: true}, ch(0x0C)],
    ['Ctrl-U', {key: 'u', ctrlKey: true}, ch(0x15)],
    ['Ctrl-[', {key: '[', ctrlKey: true}, ch(0x1B)],
    ['digit', {key: '7'}, ch('7')],
    ['full-width digit', {key: '１'}, ch('１')],
    ['kanji', {key: '政'}, ch('政')],
    ['beyond the first plane', {key: '𠀋'}, ch(0x2000B)],
    ['keypad 4 with Num Lock', {key: '4', location: NUMPAD}, key(0x4B34)],
    ['keypad 0 with Num Lock', {key: '0', location: NUMPAD}, key(0x5230)],
    ['keypad 4 without Num Lock', {key: 'ArrowLeft', location: NUMPAD}, key(0x4B00)],
    ['keypad +', {key: '+', location: NUMPAD}, ch('+')],
    ['AltGr character', {key: '@', ctrlKey: true, altKey: true, altGraph: true}, ch('@')],
    // Held with modifiers the table does not name: nothing, and kept from the browser.
    ['Shift-Up', {key: 'ArrowUp', shiftKey: true}, NOTHING],
    ['Alt-Left', {key: 'ArrowLeft', altKey: true}, NOTHING],
    ['Ctrl-Left', {key: 'ArrowLeft', ctrlKey: true}, NOTHING],
    ['Ctrl-Shift-Home', {key: 'Home', ctrlKey: true, shiftKey: true}, NOTHING],
    ['Alt-s', {key: 's', altKey: true}, NOTHING],
    ['Alt-Enter', {key: 'Enter', altKey: true}, NOTHING],
    ['Ctrl-1', {key: '1', ctrlKey: true}, NOTHING],
    // Left to the browser, the system or an input method.
    ['Shift alone', {key: 'Shift', shiftKey: true}, null],
    ['Control alone', {key: 'Control', ctrlKey: true}, null],
    ['dead key', {key: 'Dead'}, null],
    ['in composition', {key: 'a', isComposing: true}, null],
    ['input method key', {key: 'Process', keyCode: 229}, null],
    ['Cmd-S', {key: 's', metaKey: true}, null],
    ['media key', {key: 'AudioVolumeUp'}, null],
    ['zoom in', {key: '+', ctrlKey: true, shiftKey: true}, null],
    ['zoom in as = gives it', {key: '=', ctrlKey: true}, null],
    ['zoom out', {key: '-', ctrlKey: true}, null],
    ['zoom out on the keypad', {key: '-', ctrlKey: true, location: 3}, null],
    ['zoom back', {key: '0', ctrlKey: true}, null],
];

test('each browser key means what the terminal key does', () => {
    for (const [what, event, meaning] of cases) {
        assert.deepStrictEqual(keyInput(event), meaning, what);
    }
});
