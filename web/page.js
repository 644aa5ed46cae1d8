// The page around the editor: its screen as a grid of cells, keys from the
// browser's events, sessions (one instance of the program each), files in and
// out, the table kept in the browser's storage, and the text commands.
'use strict';

const MAX_ROWS = 25;
const MIN_ROWS = 5;  // and 80 columns: the least the table screen is drawn on
const SCREEN_COLS = 80;
const INPUT_END = 2;
const INPUT_RESIZE = 3;
const IMAGE_SIZE = 1856;
const STORE_KEY = 'zerariri.unsaved';

const $ = id => document.getElementById(id);
const screenEl = $('screen'), rowsEl = $('rows'), caretEl = $('caret'), keysEl = $('keys');

// What tests and benchmarks read of the page.
const zerariri = window.zerariri = {bells: 0, firstFrame: null, lastFrame: null, frames: 0, downloads: []};

let session = null;

function note(text) {
    $('note').textContent = text;
    refit();
}

// The cells that fit the window, at most the PC's 80 x 25.
function fittingSize() {
    const probe = $('probe').getBoundingClientRect();
    const cellWidth = probe.width / 10 || 8, cellHeight = probe.height || 20;
    const cols = Math.floor(screenEl.clientWidth / cellWidth);
    const rows = Math.floor((window.innerHeight - screenEl.getBoundingClientRect().top) / cellHeight);
    return {cols: Math.max(1, Math.min(cols, SCREEN_COLS)), rows: Math.max(1, Math.min(rows, MAX_ROWS))};
}

function attrClass(attr) {
    return 'f' + (attr & 15) + ' b' + ((attr >> 4) & 7);
}

function rowElement(r) {
    while (rowsEl.children.length <= r) {
        const row = document.createElement('div');
        row.className = 'row';
        rowsEl.append(row);
    }
    return rowsEl.children[r];
}

// A row's glyphs (column, character, width, attribute, four numbers each) as
// spans on the grid: a wide character spans two cells, so that the columns
// after it line up; runs of ASCII of one attribute share a span.
function drawRow(r, glyphs) {
    const spans = [];
    for (let i = 0; i < glyphs.length;) {
        const col = glyphs[i], attr = glyphs[i + 3];
        let text = String.fromCodePoint(glyphs[i + 1]), cells = glyphs[i + 2];
        i += 4;
        const ascii = c => c >= 0x20 && c < 0x7F;
        if (ascii(glyphs[i - 3])) {
            while (i < glyphs.length && ascii(glyphs[i + 1]) && glyphs[i + 3] === attr && glyphs[i] === col + cells) {
                text += String.fromCharCode(glyphs[i + 1]);
                cells += 1;
                i += 4;
            }
        }
        const span = document.createElement('span');
        span.className = attrClass(attr);
        span.style.gridColumn = (col + 1) + ' / span ' + cells;
        span.textContent = text;
        spans.push(span);
    }
    rowElement(r).replaceChildren(...spans);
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
        fileWritten(path) {
            const bytes = s.module.FS.readFile(path);
            s.origin = bytes;
            s.name = path.replace(/.*\//, '');
            deliver(s, bytes);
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
    $('ended').hidden = true;
    note('');
    s.module = {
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
}

// A save reaches the file it was opened from where the browser lets the page
// write there, and is downloaded under its name otherwise.
async function deliver(s, bytes) {
    if (s.handle && s.handle.createWritable) {
        try {
            const writable = await s.handle.createWritable();
            await writable.write(bytes);
            await writable.close();
            note(s.name + ' に書き込みました');
            return;
        } catch (e) {
            note(s.name + ' に書き込めないので、ダウンロードします: ' + e.message);
        }
    }
    download(s.name, bytes);
}

function unsavedAsk() {
    return !session || !tablesChanged(session) || window.confirm('保存されていない変更を捨てて開きますか？');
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
// What an input method composed arrives as typed characters.
keysEl.addEventListener('compositionend', e => {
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
screenEl.addEventListener('mousedown', e => {
    e.preventDefault();
    keysEl.focus();
});
for (const button of document.querySelectorAll('[data-ch]')) {
    button.addEventListener('click', () => {
        push({kind: KEY_CHARACTER, ch: Number(button.dataset.ch)});
        keysEl.focus();
    });
}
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

let offerOpen = false;

// The unsaved table, with what it came from, kept for the next visit; a table
// without changes leaves nothing. What is offered back is not touched until
// the player takes it or drops it.
function keepUnsaved(s) {
    if (offerOpen || s !== session) return;
    try {
        if (!tablesChanged(s)) {
            localStorage.removeItem(STORE_KEY);
            return;
        }
        localStorage.setItem(STORE_KEY, JSON.stringify({
            name: s.name, origin: s.origin ? toBase64(s.origin) : null, image: toBase64(tablesImage(s)), time: Date.now(),
        }));
    } catch (e) {
        // Storage refused (a private window, no room): the tab's guard still asks.
    }
}

function forgetUnsaved() {
    try {
        localStorage.removeItem(STORE_KEY);
    } catch (e) {
    }
}

function keptUnsaved() {
    try {
        const kept = JSON.parse(localStorage.getItem(STORE_KEY));
        return kept && typeof kept.image === 'string' ? kept : null;
    } catch (e) {
        return null;
    }
}

function offerKept(kept) {
    offerOpen = true;
    const when = new Date(kept.time).toLocaleString('ja-JP');
    $('offer-text').textContent = '前回保存されなかった表があります（' + kept.name + '、' + when + '）。';
    $('offer').hidden = false;
    refit();
    const close = () => {
        $('offer').hidden = true;
        refit();
        offerOpen = false;
        keysEl.focus();
    };
    $('offer-take').onclick = () => {
        close();
        const s = startSession(kept.origin ? {name: kept.name, bytes: fromBase64(kept.origin), handle: null} : null);
        applyImage(s, fromBase64(kept.image));
    };
    $('offer-drop').onclick = () => {
        close();
        forgetUnsaved();
    };
}

// ---- the text commands, each in an instance of the program of its own

function runCommand(args, files, readBack) {
    return new Promise(resolve => {
        const out = [], err = [];
        const m = {
            arguments: args,
            page: {fileWritten() {}},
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
    note(said + file.name + ' の変更を表に読み込みました（未保存: s で保存）');
    applyImage(s, result.file);
    keysEl.focus();
});

// ---- start

startSession(null);
const kept = keptUnsaved();
if (kept) offerKept(kept);
