// The page around the editor: its screen as a grid of cells, keys from the
// browser's events, sessions (one instance of the program each), files in and
// out, the table kept in the browser's storage, and the text commands.
'use strict';

const MAX_ROWS = 25;
const MIN_ROWS = 5;  // and 80 columns: the least the table screen is drawn on
const SCREEN_COLS = 80;
const INPUT_END = 2;
const INPUT_RESIZE = 3;
// A touch that moves no further than this, and is let go within the time, is a tap.
const TAP_SLOP_PX = 10, TAP_MS = 600;
const IMAGE_SIZE = 1856;

// The page's own words about saves and the kept table, from the catalogue
// (po/, as page_messages.js has them) in the page's language.
const WORDS = {
    written: name => say('written', name),
    notWritten: (name, why) => say('not_written', name, why),
    get discardToOpen() { return say('discard_and_open'); },
    get discardToRestore() { return say('discard_to_restore'); },
    keptOffer: (name, when) => when ? say('offer', name, when) : say('offer_undated', name),
    keptDropped: count => count > 1 ? say('kept_dropped', count) : say('kept_dropped_one'),
    get notKept() { return say('not_kept'); },
    imported: name => say('imported', name),
};

// Why the browser refused a write to a file, by the error it gave: the index
// the program takes (the order of its page_refusals) and the name of the
// page's words.
const REFUSALS = {
    NotAllowedError: [1, 'refused_not_allowed'],
    SecurityError: [1, 'refused_not_allowed'],
    AbortError: [1, 'refused_aborted'],
    QuotaExceededError: [2, 'refused_no_room'],
    NoModificationAllowedError: [3, 'refused_busy'],
};
const OTHER_REFUSAL = [4, 'refused_other'];

const $ = id => document.getElementById(id);
const screenEl = $('screen'), rowsEl = $('rows'), caretEl = $('caret'), keysEl = $('keys');

// What tests and benchmarks read of the page.
const zerariri = window.zerariri = {
    bells: 0, firstFrame: null, lastFrame: null, frames: 0, downloads: [],
    leftBehind: 'looking',  // 'done' once every table that tabs left behind was offered or dropped
};

let session = null;

// The program's code, which the page holds gzipped (#code): unpacked and compiled once, for
// every instance that a session or a text command starts.
let programCode = null;
function instantiateProgram(imports, receive) {
    if (!programCode) {
        const text = atob($('code').textContent), packed = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) packed[i] = text.charCodeAt(i);
        const code = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
        programCode = new Response(code).arrayBuffer().then(bytes => WebAssembly.compile(bytes));
    }
    programCode.then(code => WebAssembly.instantiate(code, imports)).then(instance => receive(instance),
                                                                           error => note(String(error)));
    return {};
}

// ---- the language of the page and the editor

const LANGUAGE_KEY = 'zerariri.language';
const LANGUAGES = Object.keys(PAGE_MESSAGES);  // as the program has them (po/): Japanese first

// The language the user last chose on the page, else the first of the browser's languages that
// the program has (with its country, then without), else English.
function chosenLanguage() {
    try {
        const stored = localStorage.getItem(LANGUAGE_KEY);
        if (LANGUAGES.includes(stored)) return stored;
    } catch (e) {
        // Storage refused: the browser's languages still say.
    }
    for (const tag of navigator.languages || [navigator.language]) {
        const code = String(tag).toLowerCase();
        const found = LANGUAGES.find(l => l.toLowerCase().replace('_', '-') === code) ||
            LANGUAGES.find(l => l.toLowerCase() === code.split('-')[0]);
        if (found) return found;
    }
    return LANGUAGES.includes('en') ? 'en' : LANGUAGES[0];
}

let language = chosenLanguage();

// A text of the page in its language, each %s filled by the next of values
// and each %2$s by the second, as the program's texts are.
function say(name, ...values) {
    const text = PAGE_MESSAGES[language][name] ?? PAGE_MESSAGES.ja[name];  // the Japanese stands in
    let next = 0;
    return text.replace(/%(?:([1-9])\$)?s/g, (_, n) => String(values[n ? n - 1 : next++]));
}

function relabel() {
    document.documentElement.lang = language;
    for (const el of document.querySelectorAll('[data-msg]')) el.textContent = say(el.dataset.msg);
    for (const el of document.querySelectorAll('[data-title]')) el.title = say(el.dataset.title);
    for (const el of document.querySelectorAll('[data-label]')) el.setAttribute('aria-label', say(el.dataset.label));
}

function useLanguage(code) {
    language = code;
    try {
        localStorage.setItem(LANGUAGE_KEY, code);
    } catch (e) {
        // Not remembered: it holds for this page.
    }
    relabel();
    // The editor takes the language as it draws its screen anew.
    if (session && !session.ended) push({kind: INPUT_RESIZE});
    keysEl.focus();
}

const languageEl = $('language');
for (const code of LANGUAGES) languageEl.append(new Option(PAGE_MESSAGES[code].language_name || code, code));
languageEl.value = language;
languageEl.addEventListener('change', () => useLanguage(languageEl.value));
relabel();

function note(text) {
    $('note').textContent = text;
    refit();
}

// Cells as large as lets the 80 columns fill the window's width, between a
// legible least and the PC's own size; below the least the page scrolls
// sideways, never hiding a column, whatever the window or its zoom.
const MIN_FONT_PX = 11, MAX_FONT_PX = 16, LINE_PER_FONT = 1.25;
let fittedWidth = -1;  // the window's width the cells were last fitted to
function fitCells() {
    const room = document.documentElement.clientWidth;
    if (room === fittedWidth) return;
    fittedWidth = room;
    const probe = $('probe');
    const font = parseFloat(getComputedStyle(probe).fontSize);
    const cellPerFont = probe.getBoundingClientRect().width / 10 / font || 0.5;
    const fitting = Math.floor(room / SCREEN_COLS / cellPerFont * 4) / 4;
    const size = Math.max(MIN_FONT_PX, Math.min(MAX_FONT_PX, fitting));
    if (size === font) return;
    document.documentElement.style.setProperty('--font', size + 'px');
    document.documentElement.style.setProperty('--line', Math.ceil(size * LINE_PER_FONT) + 'px');
}

// The rows that fit below what stands above the screen, at most the PC's 25.
// On a touch screen, where no arrow key brings the rows out of view, at least
// those that show all 16 entries: the page scrolls down to them instead.
const ALL_ENTRIES_ROWS = 20;
const touchScreen = matchMedia('(pointer: coarse)');
function fittingSize() {
    fitCells();
    const cellHeight = $('probe').getBoundingClientRect().height || 20;
    const top = screenEl.getBoundingClientRect().top + window.scrollY;
    let rows = Math.floor((document.documentElement.clientHeight - top) / cellHeight);
    if (touchScreen.matches) rows = Math.max(rows, ALL_ENTRIES_ROWS);
    return {cols: SCREEN_COLS, rows: Math.max(1, Math.min(rows, MAX_ROWS))};
}

function attrClass(attr) {
    return 'f' + (attr & 15) + ' b' + ((attr >> 4) & 7);
}

function rowElement(r) {
    while (rowsEl.children.length <= r) {
        const row = document.createElement('div');
        row.className = 'row';
        row.setAttribute('role', 'row');
        rowsEl.append(row);
    }
    return rowsEl.children[r];
}

// A row's glyphs (column, character, width, attribute, four numbers each) as
// boxes of a line, each as many cells wide as its text takes, so that the
// columns after wide characters line up whatever the font and a row copies as
// one line of text; the glyphs of one attribute between two bars share a box,
// so that a name is one piece of text. For a screen
// reader the row is a row of the grid and each stretch between its bars a
// cell (a heading on the header's row); the bars themselves are not read, and
// the cell the marker stands on is the selected one.
const BAR = 0x7C, MARKER = '>';
function drawRow(r, glyphs) {
    const parts = [];
    let boxes = [];
    const endCell = () => {
        if (boxes.length === 0) return;
        const cell = boxes.length === 1 ? boxes[0] : document.createElement('span');
        if (boxes.length > 1) cell.append(...boxes);
        cell.setAttribute('role', r === 1 ? 'columnheader' : 'gridcell');
        if (r > 1 && cell.textContent.startsWith(MARKER)) {
            $('selected-cell')?.removeAttribute('id');
            cell.id = 'selected-cell';
            cell.setAttribute('aria-selected', 'true');
        }
        parts.push(cell);
        boxes = [];
    };
    for (let i = 0; i < glyphs.length;) {
        const col = glyphs[i], attr = glyphs[i + 3], bar = glyphs[i + 1] === BAR;
        let text = String.fromCodePoint(glyphs[i + 1]), width = glyphs[i + 2];
        i += 4;
        while (!bar && i < glyphs.length && glyphs[i + 1] !== BAR && glyphs[i + 3] === attr && glyphs[i] === col + width) {
            text += String.fromCodePoint(glyphs[i + 1]);
            width += glyphs[i + 2];
            i += 4;
        }
        const box = document.createElement('span');
        box.className = attrClass(attr);
        box.textContent = text;
        // Text of one-cell characters takes its cells in any monospace font; wide ones are held to theirs.
        if (width !== text.length) {
            box.classList.add('w');
            box.style.width = width + 'ch';
        }
        if (bar) {
            endCell();
            box.setAttribute('aria-hidden', 'true');
            parts.push(box);
        } else {
            boxes.push(box);
        }
    }
    endCell();
    rowElement(r).replaceChildren(...parts);
}

// What the prompt row and the status line say, for a screen reader to
// announce as it changes: the message, the question, the line being typed.
let spokenText = '';
function speak(s) {
    const rows = rowsEl.children, last = s.size.rows - 1;
    const text = [last - 1, last].map(r => rows[r] ? rows[r].textContent.trim() : '').filter(t => t).join('\n');
    if (text === spokenText) return;
    spokenText = text;
    $('spoken').textContent = text;
}

function sessionPage(s) {
    const live = () => s === session && !s.ended;
    return {
        cols: () => s.size.cols,
        rows: () => s.size.rows,
        drawRow(r, glyphs) {
            if (live()) drawRow(r, glyphs);
        },
        caret(col, row, visible) {
            if (!live()) return;
            while (rowsEl.children.length > s.size.rows) rowsEl.lastChild.remove();
            caretEl.hidden = !visible;
            caretEl.style.left = col + 'ch';
            caretEl.style.top = 'calc(' + (row + 1) + ' * var(--line) - 3px)';  // under the row's text
            // The box that takes the keys stands at the caret, where an input method
            // shows what it composes and opens its candidates; a phone's keyboard
            // comes up only for a line.
            keysEl.style.left = col + 'ch';
            keysEl.style.top = 'calc(' + row + ' * var(--line))';
            keysEl.inputMode = visible ? 'text' : 'none';
            speak(s);
            zerariri.frames += 1;
            zerariri.lastFrame = performance.now();
            if (zerariri.firstFrame === null) zerariri.firstFrame = zerariri.lastFrame;
        },
        bell() {
            zerariri.bells += 1;
            screenEl.classList.add('flash');
            setTimeout(() => screenEl.classList.remove('flash'), 120);
        },
        inputWaiting: () => s.queue.length > 0,
        // Whether input comes within ms milliseconds; what comes is kept for nextInput.
        inputWithin(ms) {
            if (s !== session) return new Promise(() => {});
            keepUnsaved(s);
            const fit = fittingSize();
            if (s.queue.length > 0 || s.pendingImage || fit.cols !== s.size.cols || fit.rows !== s.size.rows) {
                return Promise.resolve(true);
            }
            return new Promise(resolve => {
                const wake = input => {
                    clearTimeout(timer);
                    s.queue.unshift(input);
                    resolve(true);
                };
                const timer = setTimeout(() => {
                    if (s.waiter === wake) s.waiter = null;
                    resolve(false);
                }, ms);
                s.waiter = wake;
            });
        },
        // Keys typed before a question showed do not answer it; a change of size stays.
        discardInput() {
            s.queue = s.queue.filter(e => e.kind === INPUT_RESIZE);
        },
        nextInput() {
            if (s !== session) return new Promise(() => {});  // a session left behind waits for ever
            keepUnsaved(s);
            const fit = fittingSize();
            if (fit.cols !== s.size.cols || fit.rows !== s.size.rows) {
                s.size = fit;
                return Promise.resolve({kind: INPUT_RESIZE});
            }
            if (s.pendingImage) {
                setTablesImage(s, s.pendingImage);
                s.pendingImage = null;
                return Promise.resolve({kind: INPUT_RESIZE});  // the screen drawn again from the tables
            }
            if (s.queue.length > 0) return Promise.resolve(s.queue.shift());
            return new Promise(resolve => { s.waiter = resolve; });
        },
        // What a save writes, handed to the player; the program counts it saved on 0.
        language: () => language,
        async deliver(path, bytes) {
            const name = path.replace(/.*\//, '');
            const refused = await deliver(s, name, bytes);
            if (refused === 0) {
                s.origin = bytes;
                s.name = name;
            }
            return refused;
        },
    };
}

// New bytes for the tables, shown at once where the editor waits for a key,
// else before it reads the next.
function applyImage(s, bytes) {
    if (s.waiter) {
        setTablesImage(s, bytes);
        const w = s.waiter;
        s.waiter = null;
        w({kind: INPUT_RESIZE});
    } else {
        s.pendingImage = bytes;
    }
}

function push(input) {
    const s = session;
    if (!s || s.ended) return;
    if (s.waiter) {
        const w = s.waiter;
        s.waiter = null;
        w(input);
    } else {
        s.queue.push(input);
    }
}

// A session of the editor: on the file given ({name, bytes, handle}) as
// "/l NAME" starts it, else on the built-in scenario.
function startSession(file) {
    if (session && session.waiter) session.waiter({kind: INPUT_END});
    const s = {
        name: file ? file.name : 'rida.ini', origin: file ? file.bytes : null, handle: file ? file.handle : null,
        queue: [], waiter: null, ended: false, size: fittingSize(), pendingImage: null,
    };
    // The editor starts only on a screen it fits: on a page too small, at the PC's size, and
    // the first read finds the page's own size and shows the notice.
    if (s.size.cols < SCREEN_COLS || s.size.rows < MIN_ROWS) s.size = {cols: SCREEN_COLS, rows: MAX_ROWS};
    session = s;
    if (file) $('intro').hidden = true;  // the first sight's line has said what it had to
    $('ended').hidden = true;
    note('');
    s.module = {
        instantiateWasm: instantiateProgram,
        arguments: file ? ['/l', file.name] : [],
        page: sessionPage(s),
        preRun: [() => {
            if (file) s.module.FS.writeFile(file.name, file.bytes);
        }],
        // What the program says before or after its screen (a session left behind says nothing).
        print: text => s === session && note(text),
        printErr: text => s === session && note(text),
        onExit: () => ended(s),
    };
    createZerariri(s.module);
    keysEl.focus();
    return s;
}

function ended(s) {
    s.lastImage = s.lastImage || s.origin;
    s.ended = true;
    if (s !== session) return;
    forgetUnsaved();
    $('ended').hidden = false;
    $('again').focus();
}

function tablesImage(s) {
    if (s.ended || !s.module._web_tables_image) return s.lastImage;
    const at = s.module._web_tables_image();
    s.lastImage = s.module.HEAPU8.slice(at, at + IMAGE_SIZE);
    return s.lastImage;
}

function tablesChanged(s) {
    return !s.ended && s.module._web_tables_changed && s.module._web_tables_changed() !== 0;
}

function setTablesImage(s, bytes) {
    if (bytes.length !== IMAGE_SIZE) throw new RangeError('not a table: ' + bytes.length + ' bytes');
    s.module.HEAPU8.set(bytes, s.module._web_image_buffer());
    s.module._web_take_tables_image();
}

// ---- files

function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], {type: type || 'application/octet-stream'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    zerariri.downloads.push(name);
    setTimeout(backToTable);
}

// A save reaches the file it was opened from where the browser lets the page
// write there, and is downloaded under its name otherwise. The file changes
// only once the writable's close resolves; where the browser refuses (or the
// player cancels its question) nothing was written, and the answer says why:
// the table stays unsaved, and the session's next save downloads instead.
async function deliver(s, name, bytes) {
    if (s.handle && s.handle.createWritable && !s.downloadOnly) {
        try {
            const writable = await s.handle.createWritable();
            await writable.write(bytes);
            await writable.close();
            if (s === session) note(WORDS.written(name));
            return 0;
        } catch (e) {
            const [refused, why] = REFUSALS[e && e.name] || OTHER_REFUSAL;
            s.downloadOnly = true;
            if (s === session) note(WORDS.notWritten(name, say(why)));
            return refused;
        }
    }
    download(name, bytes);
    return 0;
}

function unsavedAsk() {
    return !session || !tablesChanged(session) || window.confirm(WORDS.discardToOpen);
}

async function openFile(file, handle) {
    if (!unsavedAsk()) return;
    // The editor reads no byte past the image: a huge file costs the tab no memory.
    const bytes = new Uint8Array(await file.slice(0, IMAGE_SIZE).arrayBuffer());
    startSession({name: safeName(file.name), bytes, handle});
}

// A name as a file of the page's own file system: no folders.
function safeName(name) {
    const base = name.replace(/[\/\\]/g, '_');
    return base === '' || base === '.' || base === '..' ? 'rida.ini' : base;
}

$('open').addEventListener('click', async () => {
    if (window.showOpenFilePicker) {
        try {
            const [handle] = await window.showOpenFilePicker();
            await openFile(await handle.getFile(), handle);
            return;
        } catch (e) {
            if (e.name === 'AbortError') return;  // the player chose none; a refused picker falls back
        }
    }
    $('open-input').click();
});
$('open-input').addEventListener('change', e => {
    if (e.target.files.length > 0) openFile(e.target.files[0], null);
    e.target.value = '';
});
document.addEventListener('dragover', e => e.preventDefault());
document.addEventListener('drop', async e => {
    e.preventDefault();
    const item = [...e.dataTransfer.items].find(i => i.kind === 'file');
    if (!item) return;
    // Both taken while the event lasts: the dropped data is gone after it.
    const file = item.getAsFile();
    const asking = item.getAsFileSystemHandle ? item.getAsFileSystemHandle().catch(() => null) : null;
    const handle = await asking;
    openFile(file, handle && handle.kind === 'file' ? handle : null);
});

// ---- keys

function onKey(e) {
    const input = keyInput({
        key: e.key, keyCode: e.keyCode, isComposing: e.isComposing, location: e.location, metaKey: e.metaKey,
        ctrlKey: e.ctrlKey, altKey: e.altKey, shiftKey: e.shiftKey, altGraph: e.getModifierState('AltGraph'),
    });
    if (input === null) return;
    e.preventDefault();
    push(input);
}
keysEl.addEventListener('keydown', onKey);
// Keys with the focus on nothing in particular (after a click beside the screen) are the editor's too.
document.addEventListener('keydown', e => {
    if (e.target !== document.body) return;
    keysEl.focus();
    onKey(e);
});
// What an input method composes shows at the caret, underlined, as wide as
// it grows (a wide character two cells); once composed it arrives as typed
// characters.
const cellsOf = text => [...text].reduce((n, c) => n + (c.codePointAt(0) >= 0x1100 ? 2 : 1), 0);
keysEl.addEventListener('compositionstart', () => keysEl.classList.add('composing'));
keysEl.addEventListener('compositionupdate', e => { keysEl.style.width = Math.max(1, cellsOf(e.data || '')) + 'ch'; });
keysEl.addEventListener('compositionend', e => {
    keysEl.classList.remove('composing');
    keysEl.style.width = '';
    for (const c of e.data || '') push({kind: KEY_CHARACTER, ch: c.codePointAt(0)});
    keysEl.value = '';
});
// Text typed without a key event of its own (a touch keyboard).
keysEl.addEventListener('input', e => {
    if (e.isComposing) return;
    if (e.inputType === 'insertText') {
        for (const c of e.data || '') push({kind: KEY_CHARACTER, ch: c.codePointAt(0)});
    }
    keysEl.value = '';
});
// A paste is text for a typed line only, never keys.
keysEl.addEventListener('paste', e => {
    e.preventDefault();
    for (const c of e.clipboardData.getData('text/plain')) push({kind: KEY_CHARACTER, ch: c.codePointAt(0), pasted: true});
});
// ---- the pointer

// The screen cell under a point of the window.
function cellAt(x, y) {
    const grid = rowsEl.getBoundingClientRect();
    const cellWidth = $('probe').getBoundingClientRect().width / 10 || 8;
    const line = rowsEl.firstElementChild ? rowsEl.firstElementChild.getBoundingClientRect().height : 20;
    return {col: Math.floor((x - grid.left) / cellWidth), row: Math.floor((y - grid.top) / line)};
}

function pointerInput(action, x, y) {
    return {kind: KEY_POINTER, action, button: 0, ...cellAt(x, y)};
}

// A mouse's press is a press at once; a touch or a pen is a tap only once let
// go where it began, so that a swipe still scrolls and a pinch still zooms.
let touchStart = null;
screenEl.addEventListener('pointerdown', e => {
    if (!e.isPrimary || e.button !== 0) return;
    if (e.pointerType === 'mouse') {
        e.preventDefault();
        push(pointerInput(POINTER_PRESS, e.clientX, e.clientY));
    } else {
        touchStart = {x: e.clientX, y: e.clientY, at: performance.now()};
    }
    keysEl.focus();
});
screenEl.addEventListener('pointerup', e => {
    if (!e.isPrimary || e.button !== 0) return;
    if (e.pointerType === 'mouse') {
        push(pointerInput(POINTER_RELEASE, e.clientX, e.clientY));
        return;
    }
    const t = touchStart;
    touchStart = null;
    if (!t || performance.now() - t.at > TAP_MS || Math.hypot(e.clientX - t.x, e.clientY - t.y) > TAP_SLOP_PX) return;
    push(pointerInput(POINTER_PRESS, t.x, t.y));
    push(pointerInput(POINTER_RELEASE, t.x, t.y));
});
screenEl.addEventListener('pointercancel', () => { touchStart = null; });
// The wheel scrolls the rows; with Ctrl it zooms, which is the browser's.
screenEl.addEventListener('wheel', e => {
    if (e.ctrlKey || e.deltaY === 0) return;
    e.preventDefault();
    push(pointerInput(e.deltaY < 0 ? POINTER_WHEEL_UP : POINTER_WHEEL_DOWN, e.clientX, e.clientY));
}, {passive: false});

// Nor does a mouse's press select the page's text or take the focus from the keys.
screenEl.addEventListener('mousedown', e => e.preventDefault());

// ---- the buttons, and the keys back with the table after each

for (const button of document.querySelectorAll('[data-ch]')) {
    button.addEventListener('click', () => push({kind: KEY_CHARACTER, ch: Number(button.dataset.ch)}));
}
// After a button, a dialog, a picker or a download the keys go to the table again.
function backToTable() {
    if (session && !session.ended && $('offer').hidden) keysEl.focus();
}
$('bar').addEventListener('click', () => setTimeout(backToTable));
window.addEventListener('focus', backToTable);
// The screen takes what room the window leaves it, after the notes above it.
function refit() {
    const s = session;
    if (!s || s.ended) return;
    const fit = fittingSize();
    if (fit.cols === s.size.cols && fit.rows === s.size.rows) return;
    s.size = fit;
    push({kind: INPUT_RESIZE});
}
window.addEventListener('resize', refit);
$('again').addEventListener('click', () => {
    const s = session;
    startSession(s && s.origin ? {name: s.name, bytes: s.origin, handle: s.handle} : null);
});

// ---- nothing lost in a tab

window.addEventListener('beforeunload', e => {
    if (!session || !tablesChanged(session)) return;
    keepUnsaved(session);
    e.preventDefault();
    e.returnValue = '';
});

function toBase64(bytes) {
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
}

function fromBase64(text) {
    return Uint8Array.from(atob(text), c => c.charCodeAt(0));
}

// Each tab keeps its unsaved table under an id of its own in IndexedDB, every
// change committed to disk before its transaction completes (localStorage
// reaches the disk seconds late, and a browser that crashes meanwhile loses
// it). A tab holds a Web Lock named after its id while it lives, so an entry
// whose lock is free was left by a tab that is gone; a tab that offers such an
// entry holds its lock meanwhile, so that no other tab offers it too.
const KEPT_DB = 'zerariri', KEPT_STORE = 'unsaved', LEGACY_KEY = 'zerariri.unsaved';
const TAB = Date.now().toString(36) + '.' + Math.random().toString(36).slice(2);
const tabLock = id => 'zerariri.tab.' + id;
const kept = {db: null, stored: null, said: false};  // stored: what this tab's entry holds now

// Granted before this tab's entry is first written, and held until the tab goes.
const tabLocked = !navigator.locks ? Promise.resolve() : new Promise(granted => {
    navigator.locks.request(tabLock(TAB), () => {
        granted();
        return new Promise(() => {});
    }).catch(granted);
});

function keptDb() {
    kept.db = kept.db || tabLocked.then(() => new Promise((resolve, reject) => {
        const asking = indexedDB.open(KEPT_DB, 1);
        asking.onupgradeneeded = () => asking.result.createObjectStore(KEPT_STORE, {keyPath: 'id'});
        asking.onsuccess = () => resolve(asking.result);
        asking.onerror = () => reject(asking.error);
    }));
    return kept.db;
}

// The result of the last request that ask makes on the store, once their
// transaction is on disk.
async function keptRequest(mode, ask) {
    const db = await keptDb();
    return new Promise((resolve, reject) => {
        const t = db.transaction(KEPT_STORE, mode, {durability: 'strict'});
        const request = ask(t.objectStore(KEPT_STORE));
        t.oncomplete = () => resolve(request.result);
        t.onabort = () => reject(t.error);
    });
}

// Storage refused (a private window, blocked site data, no room): said once;
// the tab's guard still asks.
function notKept() {
    if (kept.said) return;
    kept.said = true;
    note(WORDS.notKept);
}

const keptKey = entry => entry ? JSON.stringify([entry.name, entry.origin, entry.image]) : null;

// The table, with what it came from, kept at every value it stores; a table
// without changes leaves nothing.
function keepUnsaved(s) {
    // Not yet the table the player sees: the program not started, or new bytes about to be shown.
    if (s !== session || s.pendingImage || !s.module._web_tables_changed) return;
    const entry = !tablesChanged(s) ? null : {
        id: TAB, name: s.name, origin: s.origin ? toBase64(s.origin) : null, image: toBase64(tablesImage(s)),
        time: Date.now(),
    };
    const key = keptKey(entry);
    if (key === kept.stored) return;
    kept.stored = key;
    keptRequest('readwrite', store => entry ? store.put(entry) : store.delete(TAB)).catch(notKept);
}

function forgetUnsaved() {
    if (kept.stored === null) return;
    kept.stored = null;
    keptRequest('readwrite', store => store.delete(TAB)).catch(notKept);
}

// The bytes of base64 text that are a table, or null.
function keptImage(text) {
    if (typeof text !== 'string') return null;
    try {
        const bytes = fromBase64(text);
        return bytes.length === IMAGE_SIZE ? bytes : null;
    } catch (e) {
        return null;
    }
}

// An entry as this page writes one: a name it gives a file, a table, and a
// table or nothing for what it came from.
function soundEntry(entry) {
    return typeof entry.name === 'string' && safeName(entry.name) === entry.name && keptImage(entry.image) !== null &&
           (entry.origin === null || entry.origin === undefined || keptImage(entry.origin) !== null);
}

// job, run with the lock of the tab that kept the entry where that tab is
// gone and no other tab holds it; 'held' where the lock is not free.
function asLeftBehind(id, job) {
    if (!navigator.locks) return job();
    return navigator.locks.request(tabLock(id), {ifAvailable: true}, lock => lock ? job() : 'held');
}

// The table an earlier page kept in localStorage, moved to where tables are kept now.
async function moveLegacyEntry() {
    let text = null;
    try {
        text = localStorage.getItem(LEGACY_KEY);
    } catch (e) {
        return;
    }
    if (text === null) return;
    let entry = null;
    try {
        entry = JSON.parse(text);
    } catch (e) {
    }
    const fields = entry && typeof entry === 'object' ? entry : {};
    await keptRequest('readwrite', store => store.put({...fields, id: 'legacy.' + Date.now()}));
    localStorage.removeItem(LEGACY_KEY);
}

// The tables of tabs that are gone: the broken ones dropped with one line,
// the others offered one after another, the newest first.
async function offerLeftBehind() {
    try {
        await moveLegacyEntry();
        const entries = (await keptRequest('readonly', store => store.getAll()))
                            .filter(e => e.id !== TAB)
                            .sort((a, b) => (Number(b.time) || 0) - (Number(a.time) || 0));
        let dropped = 0;
        for (const entry of entries.filter(e => !soundEntry(e))) {
            const done = await asLeftBehind(entry.id, () => keptRequest('readwrite', store => store.delete(entry.id)));
            if (done !== 'held') dropped += 1;
        }
        if (dropped > 0) note(WORDS.keptDropped(dropped));
        for (const entry of entries.filter(soundEntry)) {
            await asLeftBehind(entry.id, async () => {
                const still = await keptRequest('readonly', store => store.get(entry.id));  // not taken meanwhile
                if (still && soundEntry(still)) await offerKept(still);
            });
        }
    } catch (e) {
        notKept();
    }
    zerariri.leftBehind = 'done';
}

// Shown until the player takes the entry or drops it; what the tab edits
// meanwhile is kept as its own, and taking the entry asks before it replaces that.
function offerKept(entry) {
    const time = Number(entry.time);
    const when = Number.isFinite(time) && time > 0 ? new Date(time).toLocaleString(language.replace('_', '-')) : '';
    $('offer-text').textContent = WORDS.keptOffer(entry.name, when);
    $('offer').hidden = false;
    refit();
    return new Promise(closed => {
        // Closed once the entry's change is on disk, so that another tab never finds it again.
        const close = change => {
            $('offer').hidden = true;
            refit();
            keysEl.focus();
            closed(change.catch(notKept));
        };
        $('offer-take').onclick = () => {
            if (session && tablesChanged(session) && !window.confirm(WORDS.discardToRestore)) return;
            // The entry becomes this tab's in one step: never kept twice, nor not at all.
            const mine = {...entry, id: TAB, time: Date.now()};
            kept.stored = keptKey(mine);
            close(keptRequest('readwrite', store => {
                store.delete(entry.id);
                return store.put(mine);
            }));
            const s = startSession(entry.origin ? {name: entry.name, bytes: fromBase64(entry.origin), handle: null} : null);
            applyImage(s, fromBase64(entry.image));
        };
        $('offer-drop').onclick = () => close(keptRequest('readwrite', store => store.delete(entry.id)));
    });
}

// ---- the text commands, each in an instance of the program of its own

function runCommand(args, files, readBack) {
    return new Promise(resolve => {
        const out = [], err = [];
        const m = {
            instantiateWasm: instantiateProgram,
            arguments: args,
            page: {deliver: () => 0, language: () => language},
            preRun: [() => {
                for (const [name, bytes] of Object.entries(files)) m.FS.writeFile(name, bytes);
                m.FS.init(() => null, b => { if (b !== null) out.push(b & 255); }, b => { if (b !== null) err.push(b & 255); });
            }],
            onExit: status => resolve({
                status, out: new Uint8Array(out), err: new TextDecoder().decode(new Uint8Array(err)),
                file: readBack ? m.FS.readFile(readBack) : null,
            }),
        };
        createZerariri(m);
    });
}

function baseName() {
    return session.name.replace(/\.[^.]*$/, '') || 'rida';
}

async function exportTable(args, suffix, type) {
    const result = await runCommand(args.concat(['rida.ini']), {'rida.ini': tablesImage(session) || new Uint8Array(0)});
    if (result.status !== 0) {
        note(result.err);
        return;
    }
    download(baseName() + suffix, result.out, type);
}

$('export').addEventListener('click', () => exportTable(['--export'], '.csv', 'text/csv'));
$('export-excel').addEventListener('click', () => exportTable(['--export', '--excel'], '-excel.csv', 'text/csv'));
$('map').addEventListener('click', () => exportTable(['--map'], '.dot', 'text/vnd.graphviz'));
$('import').addEventListener('click', () => $('import-input').click());
$('import-input').addEventListener('change', async e => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file || !session || session.ended) return;
    const s = session;
    const csv = new Uint8Array(await file.arrayBuffer());
    // Named as the player's files are, so that the notes name them; never the same name.
    const csvName = safeName(file.name) === s.name ? 'import-' + s.name : safeName(file.name);
    const result = await runCommand(['--import', csvName, s.name], {[csvName]: csv, [s.name]: tablesImage(s)}, s.name);
    // The command's notes and what it changed, then what the page did with it.
    const said = new TextDecoder().decode(result.out) + result.err;
    if (result.status !== 0 && result.status !== 3) {
        note(said);
        return;
    }
    note(said + WORDS.imported(file.name));
    applyImage(s, result.file);
    keysEl.focus();
});

// ---- start

startSession(null);
offerLeftBehind();
