// The page's texts as the build made them from po/: every one in every
// language, with the places of the Japanese, and every name the page uses
// among them: PAGE_MESSAGES=page_messages.js node --test page_messages_test.js
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const {PAGE_MESSAGES} = require(path.resolve(process.env.PAGE_MESSAGES));

const web = path.join(__dirname, '..', '..', 'web');
const places = text => (text.match(/%/g) || []).length;

test('every text in every language, with the places of the Japanese', () => {
    const japanese = PAGE_MESSAGES.ja;
    assert.ok(Object.keys(japanese).length > 0);
    assert.ok(PAGE_MESSAGES.en, 'no English');
    for (const [code, texts] of Object.entries(PAGE_MESSAGES)) {
        for (const [name, text] of Object.entries(japanese)) {
            assert.ok(texts[name], `${code}: ${name} is not translated`);
            assert.strictEqual(places(texts[name]), places(text), `${code}: ${name}`);
        }
        assert.deepStrictEqual(Object.keys(texts).filter(name => !(name in japanese)), [], code);
    }
});

test('every name the page and its script use is a text of the page', () => {
    const html = fs.readFileSync(path.join(web, 'page.html'), 'utf8');
    const script = fs.readFileSync(path.join(web, 'page.js'), 'utf8');
    const used = [...html.matchAll(/data-(?:msg|title)="([^"]+)"/g), ...script.matchAll(/say\('([^']+)'/g),
                  ...script.matchAll(/REFUSAL\w* = \[\d+, '([^']+)'\]|: \[\d+, '([^']+)'\]/g)]
        .map(m => m[1] || m[2]).filter(Boolean);
    assert.ok(used.length > 20, `only ${used.length} names found`);
    for (const name of used) assert.ok(name in PAGE_MESSAGES.ja, `${name} is no text of po/`);
});
