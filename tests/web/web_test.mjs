// The web page in the installed Chromium, headless, driven through the DevTools protocol
// (playwright-core; no browser is downloaded). The page is served from 127.0.0.1 on a free
// port by the test itself; the ROM and the tape come from the shared data, served beside the
// page, never copied. Its pictures and its tape are compared with tarvik-cli's.
//
// Environment: TARVIK_WEB (the build-web folder), TARVIK_CLI (the native tarvik-cli),
// TARVIK_SHARED (the shared data), CHROMIUM (the browser; else chromium on PATH).
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {chromium} from 'playwright-core';

const WEB = path.resolve(process.env.TARVIK_WEB || 'build-web');
const CLI = path.resolve(process.env.TARVIK_CLI || 'build/tarvik-cli');
const SHARED = path.resolve(process.env.TARVIK_SHARED || '../shared');
const ROM = path.join(SHARED, 'roms', 'vg5k11.bin');
// The character ROM image beside it, given too when it is there (tarvik-cli takes it from the
// same folder).
const ROM_FILES = [ROM, path.join(SHARED, 'roms', 'charset.rom')].filter((f) => fs.existsSync(f));
const TAPE = path.join(SHARED, 'tapes', 'mabool.k7');
const DEADLINE_MS = 60000;
const BOOT_SECONDS = 3;
const TAPE_SECONDS = 25;
const WAV_SECONDS = 110; // the tape as a 2400-baud recording lasts 92 s
// A program and its recording, typed at the prompt.
const PROGRAM = ['10 PRINT "HELLO"', 'CSAVE "HI"'];

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvik-web-'));
const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.css': 'text/css', '.png': 'image/png', '.wav': 'audio/wav'};
// What the server gives: the page's folder, the shared tape, the native pictures.
const ROUTES = [['/shared/tapes/', path.join(SHARED, 'tapes')], ['/ref/', work], ['/', WEB]];

let server;
let origin;
let browser;

function serve(request, response) {
  const url = new URL(request.url, 'http://127.0.0.1');
  const [prefix, dir] = ROUTES.find(([p]) => url.pathname.startsWith(p));
  const file = path.join(dir, path.normalize(url.pathname.slice(prefix.length)));
  if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
  response.end(fs.readFileSync(file));
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('chromium not found on PATH');
}

// tarvik-cli with the shared ROM, in the work folder.
function cli(...args) {
  execFileSync(CLI, ['--rom-dir', path.dirname(ROM), '--quiet', ...args], {cwd: work});
}

before(async () => {
  assert.ok(fs.existsSync(ROM), `the shared ROM is missing: ${ROM}`);
  fs.writeFileSync(path.join(work, 'program.txt'), PROGRAM.join('\r') + '\r');
  cli('--seconds', String(BOOT_SECONDS), '--screenshot', 'boot.png');
  cli(TAPE, '--seconds', String(TAPE_SECONDS), '--screenshot', 'mabool.png');
  cli('--tape', 'csave.k7', '--tape-write', '--type', 'program.txt', '--seconds', '3');
  cli('--k7-to-wav', TAPE, 'mabool.wav', '--baud', '2400');
  cli('mabool.wav', '--seconds', String(WAV_SECONDS), '--screenshot', 'mabool-wav.png');
  server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(work, {recursive: true, force: true});
});

// A new browser profile on the page, every request it makes checked to stay on the site.
async function openPage(context, hash = '') {
  const page = await context.newPage();
  page.outside = [];
  page.on('request', (r) => {
    if (!r.url().startsWith(origin) && !/^(blob|data):/.test(r.url())) page.outside.push(r.url());
  });
  await page.goto(`${origin}/tarvik.html${hash}`);
  await page.evaluate(() => window.tarvik.ready);
  return page;
}

async function giveRom(page) {
  await page.setInputFiles('#rom-file', ROM_FILES);
  await page.waitForFunction(() => window.tarvik.romReady, null, {timeout: DEADLINE_MS});
}

async function waitForText(page, wanted) {
  await page.waitForFunction((w) => window.tarvik.screenText().includes(w), wanted,
                             {timeout: DEADLINE_MS});
}

// Drops a file served at `url` on the page as a user would, through a drop event.
async function drop(page, url, name) {
  await page.evaluate(async ([u, n]) => {
    const bytes = await (await fetch(u)).arrayBuffer();
    const data = new DataTransfer();
    data.items.add(new File([bytes], n));
    document.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true}));
    await window.tarvik.settled();
  }, [url, name]);
}

// Drops bytes made here.
async function dropBytes(page, name, bytes) {
  await page.evaluate(async ([n, b]) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(b)], n));
    document.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true}));
    await window.tarvik.settled();
  }, [name, [...bytes]]);
}

// The ROM given to a paused page, so that the machine starts from its power-on as tarvik-cli's
// does, then `seconds` of emulated time run after what `prepare` does, as tarvik-cli runs it.
async function runFromPowerOn(page, seconds, prepare) {
  await page.evaluate(() => window.tarvik.pause(true));
  await giveRom(page);
  if (prepare) await prepare();
  await page.evaluate((s) => window.tarvik.run(s), seconds);
}

// Pixels of the canvas (each unit's centre, at the page's scale) that differ from the native
// PNG served at `url`: their count and the first one.
function canvasAgainst(page, url) {
  return page.evaluate(async (u) => {
    window.tarvik.draw();
    const picture = await createImageBitmap(await (await fetch(u)).blob());
    const ref = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
    ref.drawImage(picture, 0, 0);
    const want = ref.getImageData(0, 0, picture.width, picture.height).data;
    const canvas = document.getElementById('picture');
    const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const k = window.tarvik.scale();
    let differ = 0;
    let first = null;
    for (let y = 0; y < picture.height; ++y) {
      for (let x = 0; x < picture.width; ++x) {
        const g = 4 * ((y * k + (k >> 1)) * canvas.width + x * k + (k >> 1));
        const w = 4 * (y * picture.width + x);
        if (got[g] !== want[w] || got[g + 1] !== want[w + 1] || got[g + 2] !== want[w + 2]) {
          if (!first) first = {x, y, got: [...got.slice(g, g + 3)], want: [...want.slice(w, w + 3)]};
          ++differ;
        }
      }
    }
    return {differ, first, width: picture.width, canvas: [canvas.width, canvas.height]};
  }, url);
}

test('the ROM is asked once, and the prompt is the native picture', async () => {
  const context = await browser.newContext();
  try {
    let page = await openPage(context);
    assert.equal(await page.isVisible('#rom-panel'), true);
    await runFromPowerOn(page, BOOT_SECONDS);
    assert.equal(await page.isVisible('#rom-panel'), false);
    const result = await canvasAgainst(page, '/ref/boot.png');
    assert.equal(result.differ, 0, JSON.stringify(result));
    // The image is kept in the browser: a new visit starts at once.
    await page.close();
    page = await openPage(context);
    await page.waitForFunction(() => window.tarvik.romReady, null, {timeout: DEADLINE_MS});
    assert.equal(await page.evaluate(() => window.tarvik.romReady), true);
    assert.equal(await page.isVisible('#rom-panel'), false);
    await waitForText(page, 'Ok');
    assert.deepEqual(page.outside, []);
  } finally {
    await context.close();
  }
});

test('PRINT 2+3 typed on the keyboard shows 5; by positions a key types its place', async () => {
  const context = await browser.newContext();
  try {
    const page = await openPage(context);
    await giveRom(page);
    await waitForText(page, 'Ok');
    assert.equal(await page.isVisible('#sound-hint'), true);
    await page.click('#picture'); // the click that starts the sound
    assert.equal(await page.isVisible('#sound-hint'), false);
    await page.keyboard.type('PRINT 2+3');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => /^\s*5\s*$/m.test(window.tarvik.screenText()), null,
                               {timeout: DEADLINE_MS}).catch(async (e) => {
      throw new Error(e.message + '\n' + await page.evaluate(() => window.tarvik.screenText()));
    });
    // F7: the positions mode. The key at Q's place on this keyboard is A on the VG5000's.
    await page.keyboard.press('F7');
    await page.keyboard.press('KeyQ');
    await page.waitForFunction(() => /^\s*A\s*$/m.test(window.tarvik.screenText()), null,
                               {timeout: DEADLINE_MS});
    assert.deepEqual(page.outside, []);
  } finally {
    await context.close();
  }
});

test('a dropped tape reaches its title screen, the native picture', async () => {
  const context = await browser.newContext();
  try {
    const page = await openPage(context);
    await runFromPowerOn(page, TAPE_SECONDS,
                         () => drop(page, '/shared/tapes/mabool.k7', 'mabool.k7'));
    const result = await canvasAgainst(page, '/ref/mabool.png');
    assert.equal(result.differ, 0, JSON.stringify(result));
    assert.equal(await page.textContent('#message'), '');
    assert.deepEqual(page.outside, []);
  } finally {
    await context.close();
  }
});

test('a WAV recording is decoded by the browser and loads as natively', async () => {
  const context = await browser.newContext();
  try {
    const page = await openPage(context);
    // Dropped while the ROM is still starting up, which a sound tape must not disturb.
    await runFromPowerOn(page, WAV_SECONDS, async () => {
      await page.evaluate(() => window.tarvik.run(0.2));
      await drop(page, '/ref/mabool.wav', 'mabool.wav');
    });
    const result = await canvasAgainst(page, '/ref/mabool-wav.png');
    assert.equal(result.differ, 0, JSON.stringify(result));
    assert.equal(await page.textContent('#message'), '');
  } finally {
    await context.close();
  }
});

test('a snapshot saved as a download restores the machine; Pause and reset keys', async () => {
  const context = await browser.newContext({acceptDownloads: true});
  try {
    const page = await openPage(context);
    await giveRom(page);
    await waitForText(page, 'Ok');
    await page.click('#picture');
    await page.keyboard.type('10 PRINT 7');
    await page.keyboard.press('Enter');
    await waitForText(page, '10 PRINT 7');
    await page.keyboard.press('Pause');
    assert.equal(await page.evaluate(() => window.tarvik.paused()), true);
    const saved = await page.evaluate(() => window.tarvik.screenText());
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#snapshot')]);
    const snapshot = fs.readFileSync(await download.path());
    await page.click('#pause');
    assert.equal(await page.evaluate(() => window.tarvik.paused()), false);
    await page.keyboard.press('Control+Shift+R');
    await page.waitForFunction(() => !window.tarvik.screenText().includes('10 PRINT 7'), null,
                               {timeout: DEADLINE_MS});
    await page.evaluate(() => window.tarvik.pause(true));
    await dropBytes(page, 'state.mrx', snapshot);
    await page.waitForFunction((s) => window.tarvik.screenText() === s, saved,
                               {timeout: DEADLINE_MS});
    assert.equal(await page.textContent('#message'), '');
    assert.deepEqual(page.outside, []);
  } finally {
    await context.close();
  }
});

test('a tape named in the address is fetched from the site and started', async () => {
  const context = await browser.newContext();
  try {
    const page = await openPage(context, '#tape=/shared/tapes/mabool.k7');
    await giveRom(page);
    await page.waitForFunction(() => window.tarvik.status().includes('mabool.k7'), null,
                               {timeout: DEADLINE_MS});
    // Another site's file, or one this site does not have: a message, nothing fetched elsewhere.
    for (const wanted of ['http://192.0.2.1/game.k7', '/shared/tapes/missing.k7']) {
      await page.evaluate(() => { document.getElementById('message').textContent = ''; });
      await page.evaluate((w) => { location.hash = 'tape=' + w; }, wanted);
      await page.waitForFunction(() => document.getElementById('message').textContent !== '');
      assert.match(await page.textContent('#message'), /game\.k7|missing\.k7/, wanted);
      assert.ok((await page.evaluate(() => window.tarvik.status())).includes('mabool.k7'), wanted);
    }
    assert.deepEqual(page.outside, []);
  } finally {
    await context.close();
  }
});

test('a CSAVE gives the native program\'s tape as a download', async () => {
  const context = await browser.newContext({acceptDownloads: true});
  try {
    const page = await openPage(context);
    await giveRom(page);
    await waitForText(page, 'Ok');
    await page.click('#new-tape');
    await page.click('#picture');
    for (const line of PROGRAM) {
      await page.keyboard.type(line);
      await page.keyboard.press('Enter');
    }
    await page.waitForFunction(() => window.tarvik.tapeWritten() > 0, null, {timeout: DEADLINE_MS});
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-tape')]);
    const got = fs.readFileSync(await download.path());
    assert.ok(got.length > 0);
    assert.deepEqual(got, fs.readFileSync(path.join(work, 'csave.k7')));
    assert.deepEqual(page.outside, []);
  } finally {
    await context.close();
  }
});

test('a wrong ROM, a damaged tape and an unknown file are refused with a message', async () => {
  const context = await browser.newContext();
  try {
    const page = await openPage(context);
    // A file of the ROM's size that is not the ROM: the panel stays, nothing runs.
    const wrong = path.join(work, 'vg5k11.bin');
    fs.writeFileSync(wrong, Buffer.alloc(16384, 0x5A));
    await page.setInputFiles('#rom-file', wrong);
    await page.waitForFunction(() => document.getElementById('message').textContent !== '');
    assert.equal(await page.evaluate(() => window.tarvik.romReady), false);
    assert.equal(await page.isVisible('#rom-panel'), true);
    await giveRom(page);
    await waitForText(page, 'Ok');
    await page.evaluate(() => window.tarvik.pause(true));
    const screen = await page.evaluate(() => window.tarvik.screenText());
    const cutWav = Buffer.concat([Buffer.from('RIFF'), Buffer.alloc(4, 0xFF), Buffer.from('WAVEdata'),
                                  Buffer.from([0, 0, 1, 0]), Buffer.alloc(64, 0x80)]);
    const cases = [
      ['damaged.k7', Buffer.from('not a tape at all, only words'), /damaged\.k7/],
      ['damaged.wav', cutWav, /damaged|abîmé/],
      ['notes.doc', Buffer.from('hello'), /notes\.doc/],
    ];
    for (const [name, bytes, said] of cases) {
      await page.evaluate(() => { document.getElementById('message').textContent = ''; });
      await dropBytes(page, name, bytes);
      await page.waitForFunction(() => document.getElementById('message').textContent !== '');
      assert.match(await page.textContent('#message'), said, name);
      assert.equal(await page.evaluate(() => window.tarvik.status()), '', name);
      assert.equal(await page.evaluate(() => window.tarvik.screenText()), screen, name);
    }
    assert.deepEqual(page.outside, []);
  } finally {
    await context.close();
  }
});
