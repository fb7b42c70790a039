// The page around the machine: the picture on the canvas, the sound through Web Audio, the
// keyboard (characters or positions) and a gamepad as joystick 0, the ROM image asked once and
// kept in IndexedDB, files dropped, picked or named in the address (#tape=URL), downloads of
// snapshots, tapes and screenshots, and the commands. The machine itself is the module's
// (web_machine.h): this script only calls its wm_ functions.
//
// window.tarvik holds what a test or the browser's console may use: ready (a promise),
// pause(on), paused(), settled() (the last file given, handled), reset(), run(seconds), openBytes(name, bytes), giveRom(name, bytes),
// frameRgba(), scale(), draw(), screenText(), status(), tapeWritten(), and the module.
'use strict';

(function () {
const ROM_DIR = '/data/tarvik/roms';
const FILE_DIR = '/files';
const TICK_MS = 10;     // the machine's timer
const FAST_MS = 12;     // host time a fast-forward tick runs the machine
const FAST_DRAW_MS = 20; // at most 50 pictures a second in fast forward
const UNITS_WIDE = 336;  // the picture's shape: 1008 buffer pixels of 3 per unit
const UNITS_HIGH = 270;
const BUFFER_WIDE = 1008;
const DEVICE_SAMPLES = 1024; // samples the audio device asks for at a time
const PAD_POLL_MS = 10;

// PC key codes (set-1 scan codes, bit 8 for the extended keys) by KeyboardEvent.code: a key's
// place whatever the layout.
const PC_CODES = {
  Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06,
  Digit6: 0x07, Digit7: 0x08, Digit8: 0x09, Digit9: 0x0A, Digit0: 0x0B, Minus: 0x0C,
  Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13,
  KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1A,
  BracketRight: 0x1B, Enter: 0x1C, ControlLeft: 0x1D, KeyA: 0x1E, KeyS: 0x1F, KeyD: 0x20,
  KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27,
  Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2A, Backslash: 0x2B, KeyZ: 0x2C, KeyX: 0x2D,
  KeyC: 0x2E, KeyV: 0x2F, KeyB: 0x30, KeyN: 0x31, KeyM: 0x32, Comma: 0x33, Period: 0x34,
  Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37, AltLeft: 0x38, Space: 0x39,
  CapsLock: 0x3A, F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41,
  F8: 0x42, F9: 0x43, F10: 0x44, NumLock: 0x45, ScrollLock: 0x46, Numpad7: 0x47,
  Numpad8: 0x48, Numpad9: 0x49, NumpadSubtract: 0x4A, Numpad4: 0x4B, Numpad5: 0x4C,
  Numpad6: 0x4D, NumpadAdd: 0x4E, Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51,
  Numpad0: 0x52, NumpadDecimal: 0x53, IntlBackslash: 0x56, F11: 0x57, F12: 0x58,
  IntlRo: 0x73, IntlYen: 0x7D, NumpadEnter: 0x11C, ControlRight: 0x11D, NumpadDivide: 0x135,
  AltRight: 0x138, Home: 0x147, ArrowUp: 0x148, PageUp: 0x149, ArrowLeft: 0x14B,
  ArrowRight: 0x14D, End: 0x14F, ArrowDown: 0x150, PageDown: 0x151, Insert: 0x152,
  Delete: 0x153,
};
// The characters mode's keys that type no character: their VG5000 key, with SHIFT and CTRL as
// held (DELTA on Delete: with CTRL the ROM stops the running program).
const FIXED_KEYS = {
  ArrowLeft: 61, ArrowRight: 62, ArrowUp: 56, ArrowDown: 57, Enter: 55, Backspace: 46,
  Insert: 47, Home: 21, End: 18, Delete: 11,
};
// Message numbers of the page's own texts.
const MSG = {
  rom_ok: 602, pause: 585, resume: 600, keys_characters: 594, keys_positions: 595,
  fetch_failed: 596, no_tape: 599, sound_failed: 601,
};

const $ = (id) => document.getElementById(id);
const canvas = $('picture');
const context = canvas.getContext('2d');
const buffer = document.createElement('canvas');
buffer.width = BUFFER_WIDE;
buffer.height = UNITS_HIGH;
const bufferContext = buffer.getContext('2d');
const bufferImage = bufferContext.createImageData(BUFFER_WIDE, UNITS_HIGH);

let M = null;          // the module
let api = null;        // its functions
let romReady = false;
let fast = false;      // fast forward (button, or Tab held)
let tabHeld = false;
let positions = false; // keyboard mode: positions, else characters
let drawnFrame = -1;
let lastFastDraw = 0;
let scale = 1;
let audio = null;
const keyIds = new Map(); // KeyboardEvent.code -> a number for the module
let lastFile = Promise.resolve(); // the handling of the file last given

function text(n) { return api.message(n); }

function say(message, error) {
  const line = $('message');
  line.textContent = message;
  line.className = error ? 'error' : '';
}

// --- the module and its file system ---

function wrap() {
  const c = (name, ret, args) => M.cwrap(name, ret, args);
  return {
    init: c('wm_init', null, ['number']),
    message: c('wm_message', 'string', ['number']),
    messageWith: c('wm_message_with', 'string', ['number', 'string']),
    romLoad: c('wm_rom_load', 'string', []),
    romInstall: c('wm_rom_install', 'string', ['string', 'number']),
    tick: c('wm_tick', 'number', ['number']),
    runSeconds: c('wm_run_seconds', 'number', ['number']),
    frameRgba: c('wm_frame_rgba', 'number', []),
    frameCount: c('wm_frame_count', 'number', []),
    soundStart: c('wm_sound_start', null, ['number']),
    soundFill: c('wm_sound_fill', null, ['number', 'number']),
    soundRate: c('wm_sound_rate', 'number', []),
    keyPosition: c('wm_key_position', 'number', ['number', 'number', 'number']),
    keyChar: c('wm_key_char', 'number', ['number', 'number', 'number', 'number', 'number']),
    keyCharUp: c('wm_key_char_up', null, ['number']),
    releaseAll: c('wm_release_all', null, []),
    joystick: c('wm_joystick', null, ['number', 'number']),
    open: c('wm_open', 'string', ['string']),
    newTape: c('wm_new_tape', 'string', ['string']),
    tapePath: c('wm_tape_path', 'string', []),
    tapeWritten: c('wm_tape_written', 'number', []),
    snapshotSave: c('wm_snapshot_save', 'number', ['string']),
    pause: c('wm_pause', null, ['number']),
    paused: c('wm_paused', 'number', []),
    reset: c('wm_reset', null, []),
    status: c('wm_status', 'string', []),
    takeWarning: c('wm_take_warning', 'string', []),
    screenText: c('wm_screen_text', 'string', []),
    soundDecoded: c('wm_sound_decoded', null, ['string', 'number', 'number', 'number']),
  };
}

function makeDirs(path) {
  let at = '';
  for (const part of path.split('/').filter(Boolean)) {
    at += '/' + part;
    try { M.FS.mkdir(at); } catch (e) { /* already there */ }
  }
}

// A file name the module's file system takes: the last part of the name, no separators.
function safeName(name) {
  const last = String(name).split(/[\\/]/).pop().replace(/[^\w.\-]/g, '_');
  return last || 'file';
}

// --- the ROM image, kept in IndexedDB ---

function openStore() {
  return new Promise((resolve) => {
    if (!window.indexedDB) { resolve(null); return; }
    const request = indexedDB.open('tarvik', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('roms');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => resolve(null);
  });
}

async function storedRoms() {
  const db = await openStore();
  if (!db) return [];
  return new Promise((resolve) => {
    const out = [];
    const cursor = db.transaction('roms').objectStore('roms').openCursor();
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) { resolve(out); return; }
      out.push([c.key, new Uint8Array(c.value)]);
      c.continue();
    };
    cursor.onerror = () => resolve(out);
  });
}

async function keepRoms() {
  const db = await openStore();
  if (!db) return;
  const store = db.transaction('roms', 'readwrite').objectStore('roms');
  for (const name of M.FS.readdir(ROM_DIR)) {
    if (name === '.' || name === '..') continue;
    store.put(M.FS.readFile(ROM_DIR + '/' + name), name);
  }
}

function showRomPanel(show) {
  $('rom-panel').hidden = !show;
}

// The files the user gives for the ROM: each BASIC image among them is checked by its digest
// and kept, with the character ROM image (charset.rom) when it comes along.
async function giveRoms(files) {
  const paths = files.map(([name, bytes]) => {
    const p = FILE_DIR + '/' + safeName(name);
    M.FS.writeFile(p, bytes);
    return p;
  });
  const index = M._malloc(4);
  let refusal = '';
  let installed = false;
  for (const p of paths) {
    if (/charset\.rom$/i.test(p) && paths.length > 1) continue;
    const said = api.romInstall(p, index);
    if (M.HEAP32[index >> 2] >= 0) installed = true;
    else if (!refusal) refusal = said;
  }
  M._free(index);
  for (const p of paths) M.FS.unlink(p);
  if (!installed) {
    say(refusal, true);
    return false;
  }
  romReady = true;
  showRomPanel(false);
  say(text(MSG.rom_ok), false);
  await keepRoms();
  drawnFrame = -1;
  canvas.focus();
  await openFromAddress();
  return true;
}

function giveRom(name, bytes) {
  return giveRoms([[name, bytes]]);
}

async function giveRomFiles(fileList) {
  const files = [];
  for (const f of fileList) files.push([f.name, new Uint8Array(await f.arrayBuffer())]);
  return giveRoms(files);
}

// --- files: dropped, picked or named in the address ---

function looksLikeSound(name, bytes) {
  const head = String.fromCharCode(...bytes.subarray(0, 4));
  return /\.(wav|flac)$/i.test(name) || head === 'RIFF' || head === 'fLaC' || head === 'RF64';
}

// The sample rate the file announces (WAV "fmt " chunk, FLAC STREAMINFO), so that the browser
// decodes it at its own rate rather than the device's; 0 when unknown.
function soundRate(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const tag = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
  if (bytes.length >= 12 && tag(0) === 'RIFF') {
    for (let at = 12; at + 8 <= bytes.length;) {
      const size = view.getUint32(at + 4, true);
      if (tag(at) === 'fmt ' && at + 16 <= bytes.length) return view.getUint32(at + 12, true);
      at += 8 + size + (size & 1);
    }
  }
  if (bytes.length >= 26 && tag(0) === 'fLaC') {
    return (bytes[18] << 12) | (bytes[19] << 4) | (bytes[20] >> 4);
  }
  return 0;
}

// Decodes a sound file through Web Audio and hands its mono samples to the module. A file the
// browser cannot decode is left undecoded: the machine then refuses it as damaged.
async function decodeSound(path, bytes) {
  const rate = soundRate(bytes);
  let decoder;
  try {
    decoder = new OfflineAudioContext(1, 1, rate >= 8000 && rate <= 96000 ? rate : 44100);
  } catch (e) {
    return;
  }
  let decoded;
  try {
    decoded = await decoder.decodeAudioData(bytes.slice().buffer);
  } catch (e) {
    return;
  }
  const frames = decoded.length;
  const mono = new Float32Array(frames);
  for (let ch = 0; ch < decoded.numberOfChannels; ++ch) {
    const data = decoded.getChannelData(ch);
    for (let i = 0; i < frames; ++i) mono[i] += data[i] / decoded.numberOfChannels;
  }
  const at = M._malloc(frames * 4 || 4);
  M.HEAPF32.set(mono, at >> 2);
  api.soundDecoded(path, decoded.sampleRate, at, frames);
  M._free(at);
}

async function openBytes(name, bytes) {
  if (!romReady) {
    await giveRom(name, bytes);
    return;
  }
  const path = FILE_DIR + '/' + safeName(name);
  if (looksLikeSound(name, bytes)) await decodeSound(path, bytes);
  M.FS.writeFile(path, bytes);
  const said = api.open(path);
  if (said) say(said, true);
  else say('', false);
  updateButtons();
  canvas.focus();
}

async function openFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  await openBytes(file.name, bytes);
}

// #tape=URL: a file of this site, fetched and opened as if dropped.
async function openFromAddress() {
  const match = /(?:^#|&)tape=([^&]+)/.exec(location.hash);
  if (!match) return;
  const wanted = decodeURIComponent(match[1]);
  let url;
  try {
    url = new URL(wanted, location.href);
  } catch (e) {
    say(api.messageWith(MSG.fetch_failed, wanted), true);
    return;
  }
  if (url.origin !== location.origin) {
    say(api.messageWith(MSG.fetch_failed, wanted), true);
    return;
  }
  try {
    const response = await fetch(url);
    if (!response.ok) throw new Error(String(response.status));
    const bytes = new Uint8Array(await response.arrayBuffer());
    await openBytes(url.pathname.split('/').pop(), bytes);
  } catch (e) {
    say(api.messageWith(MSG.fetch_failed, wanted), true);
  }
}

// --- downloads ---

function download(name, bytes, type) {
  const blob = new Blob([bytes], {type: type || 'application/octet-stream'});
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function saveSnapshot() {
  const path = FILE_DIR + '/tarvik.mrx';
  if (api.snapshotSave(path)) {
    download('tarvik.mrx', M.FS.readFile(path));
    M.FS.unlink(path);
  }
}

function saveTape() {
  const path = api.tapePath();
  if (!path) {
    say(text(MSG.no_tape), true);
    return;
  }
  download(path.split('/').pop(), M.FS.readFile(path));
}

function screenshot() {
  draw(true);
  canvas.toBlob((blob) => {
    if (blob) blob.arrayBuffer().then((b) => download('tarvik.png', new Uint8Array(b), 'image/png'));
  }, 'image/png');
}

// --- the picture ---

// The largest whole multiple of the picture's shape that fits its area (at least one).
function fit() {
  const area = $('screen');
  scale = Math.max(1, Math.floor(Math.min(area.clientWidth / UNITS_WIDE,
                                          area.clientHeight / UNITS_HIGH)));
  if (canvas.width !== UNITS_WIDE * scale || canvas.height !== UNITS_HIGH * scale) {
    canvas.width = UNITS_WIDE * scale;
    canvas.height = UNITS_HIGH * scale;
    drawnFrame = -1;
  }
}

function draw(always) {
  if (!romReady) return;
  const frame = api.frameCount();
  if (!always && frame === drawnFrame) return;
  drawnFrame = frame;
  const at = api.frameRgba();
  bufferImage.data.set(M.HEAPU8.subarray(at, at + BUFFER_WIDE * UNITS_HIGH * 4));
  bufferContext.putImageData(bufferImage, 0, 0);
  context.imageSmoothingEnabled = false;
  context.drawImage(buffer, 0, 0, canvas.width, canvas.height);
}

// A changed picture is drawn at the next animation frame (in fast forward at most every
// FAST_DRAW_MS); nothing is scheduled while the picture stays the same.
let drawPending = false;
function scheduleDraw() {
  if (drawPending || api.frameCount() === drawnFrame) return;
  drawPending = true;
  requestAnimationFrame((now) => {
    drawPending = false;
    if (fast && now - lastFastDraw < FAST_DRAW_MS) {
      scheduleDraw();
      return;
    }
    lastFastDraw = now;
    draw(false);
  });
}

// --- the sound: started by the first click, as browsers require ---

const SOUND_WAIT_MS = 1000; // the device must ask for samples this soon, or the clock paces

function startSound() {
  if (audio || !romReady) return;
  let asked = false;
  try {
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    audio = new AudioContextClass({sampleRate: api.soundRate()});
    const node = audio.createScriptProcessor(DEVICE_SAMPLES, 0, 1);
    const at = M._malloc(DEVICE_SAMPLES * 4);
    node.onaudioprocess = (event) => {
      asked = true;
      const out = event.outputBuffer.getChannelData(0);
      api.soundFill(at, out.length);
      out.set(M.HEAPF32.subarray(at >> 2, (at >> 2) + out.length));
    };
    node.connect(audio.destination);
    audio.resume();
    api.soundStart(1);
    $('sound-hint').hidden = true;
  } catch (e) {
    audio = null;
    say(text(MSG.sound_failed), true);
    return;
  }
  // A device that never plays (none on the machine, or the browser holds it) would stop the
  // machine, which waits for it: the clock paces it again then.
  setTimeout(() => {
    if (asked) return;
    api.soundStart(0);
    say(text(MSG.sound_failed), true);
  }, SOUND_WAIT_MS);
}

// --- the machine's timer ---

function tick() {
  if (!romReady) return;
  api.tick(fast || tabHeld ? FAST_MS : 0);
  scheduleDraw();
  if (padConnected && performance.now() - padPolled >= PAD_POLL_MS) pollPad();
  for (let w = api.takeWarning(); w; w = api.takeWarning()) say(w, true);
  $('status').textContent = api.status();
}

function updateButtons() {
  $('pause').textContent = text(api.paused() ? MSG.resume : MSG.pause);
  $('keys').textContent = text(positions ? MSG.keys_positions : MSG.keys_characters);
  $('fast').setAttribute('aria-pressed', String(fast));
}

function togglePause() {
  api.pause(api.paused() ? 0 : 1);
  updateButtons();
}

function toggleFullScreen(on) {
  const area = $('screen');
  if (on && !document.fullscreenElement) area.requestFullscreen?.().catch(() => {});
  if (!on && document.fullscreenElement) document.exitFullscreen?.().catch(() => {});
}

function reset() {
  api.reset();
  drawnFrame = -1;
}

// --- the keyboard ---

function keyId(code) {
  if (!keyIds.has(code)) keyIds.set(code, keyIds.size + 1);
  return keyIds.get(code);
}

// The page's own keys, as the desktop program has them. True when the key was one.
function pageKey(e, down) {
  if (e.code === 'Tab') {
    tabHeld = down;
    return true;
  }
  if (!down) return ['Pause', 'PageUp', 'PageDown', 'F7', 'F12'].includes(e.code);
  if (e.ctrlKey && e.shiftKey && e.code === 'KeyR') { reset(); return true; }
  switch (e.code) {
  case 'Pause': togglePause(); return true;
  case 'PageUp': toggleFullScreen(true); return true;
  case 'PageDown': toggleFullScreen(false); return true;
  case 'F7': positions = !positions; api.releaseAll(); updateButtons(); return true;
  case 'F12': screenshot(); return true;
  default: return false;
  }
}

function onKey(e, down) {
  if (!romReady || e.target instanceof HTMLInputElement) return;
  if (e.altKey || e.metaKey) return; // the browser's and the system's
  if (down && e.repeat) {
    e.preventDefault();
    return; // a held key is one press
  }
  if (pageKey(e, down)) {
    e.preventDefault();
    return;
  }
  const pc = PC_CODES[e.code] || 0;
  if (down && api.paused()) {
    api.pause(0);
    updateButtons();
  }
  let taken = pc !== 0 && api.keyPosition(pc, down ? 0 : 1, positions ? 1 : 0) === 1;
  if (!positions && !taken) {
    const id = keyId(e.code);
    if (!down) {
      api.keyCharUp(id);
      taken = true;
    } else {
      const fixed = e.key in FIXED_KEYS ? FIXED_KEYS[e.key] : -1;
      const c = fixed < 0 && [...e.key].length === 1 ? e.key.codePointAt(0) : 0;
      taken = (fixed >= 0 || c !== 0) &&
              api.keyChar(id, c, fixed, e.shiftKey ? 1 : 0, e.ctrlKey ? 1 : 0) === 1;
    }
  }
  if (taken || pc !== 0) e.preventDefault();
}

// --- the gamepad, as joystick 0 ---

let padInputs = 0;
let padConnected = false; // polled only while one is connected
let padPolled = 0;
function pollPad() {
  padPolled = performance.now();
  const pads = navigator.getGamepads ? navigator.getGamepads() : [];
  const pad = [...pads].find((p) => p && p.connected);
  let inputs = 0;
  if (pad) {
    const pressed = (i) => pad.buttons[i] && pad.buttons[i].pressed;
    const x = pad.axes[0] || 0;
    const y = pad.axes[1] || 0;
    if (y < -0.5 || pressed(12)) inputs |= 1;  // up
    if (x > 0.5 || pressed(15)) inputs |= 2;   // right
    if (y > 0.5 || pressed(13)) inputs |= 4;   // down
    if (x < -0.5 || pressed(14)) inputs |= 8;  // left
    if (pressed(0)) inputs |= 16;              // fire
    if (pressed(1)) inputs |= 32;              // fire 2
  }
  if (inputs !== padInputs) {
    padInputs = inputs;
    api.joystick(0, inputs);
  }
}

// --- start-up ---

function wire() {
  document.querySelectorAll('[data-msg]').forEach((e) => { e.textContent = text(+e.dataset.msg); });
  $('open').onclick = () => $('open-file').click();
  $('open-file').onchange = (e) => {
    if (e.target.files[0]) lastFile = openFile(e.target.files[0]);
    e.target.value = '';
  };
  $('rom-file').onchange = (e) => {
    lastFile = giveRomFiles([...e.target.files]);
    e.target.value = '';
  };
  $('pause').onclick = togglePause;
  $('reset').onclick = reset;
  $('fast').onclick = () => { fast = !fast; updateButtons(); };
  $('full').onclick = () => toggleFullScreen(!document.fullscreenElement);
  $('keys').onclick = () => { positions = !positions; api.releaseAll(); updateButtons(); };
  $('snapshot').onclick = saveSnapshot;
  $('new-tape').onclick = () => {
    const said = api.newTape(FILE_DIR + '/tarvik.k7');
    say(said, !!said);
  };
  $('save-tape').onclick = saveTape;
  $('shot').onclick = screenshot;
  $('change-rom').onclick = () => showRomPanel($('rom-panel').hidden);
  canvas.addEventListener('pointerdown', () => { startSound(); canvas.focus(); });
  window.addEventListener('keydown', (e) => onKey(e, true));
  window.addEventListener('keyup', (e) => onKey(e, false));
  window.addEventListener('blur', () => { tabHeld = false; if (romReady) api.releaseAll(); });
  window.addEventListener('resize', () => { fit(); draw(true); });
  document.addEventListener('fullscreenchange', () => { fit(); draw(true); });
  window.addEventListener('hashchange', () => { if (romReady) openFromAddress(); });
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    const f = e.dataTransfer && e.dataTransfer.files[0];
    if (!f) return;
    lastFile = !$('rom-panel').hidden ? giveRomFiles([...e.dataTransfer.files]) : openFile(f);
  });
}

async function start() {
  M = await TarvikModule();
  api = wrap();
  const french = (navigator.language || '').toLowerCase().startsWith('fr');
  api.init(french ? 0 : 1);
  document.documentElement.lang = french ? 'fr' : 'en';
  makeDirs(ROM_DIR);
  makeDirs(FILE_DIR);
  wire();
  for (const [name, bytes] of await storedRoms()) M.FS.writeFile(ROM_DIR + '/' + safeName(name), bytes);
  const said = api.romLoad();
  romReady = said === '';
  showRomPanel(!romReady);
  updateButtons();
  fit();
  setInterval(tick, TICK_MS);
  window.addEventListener('gamepadconnected', () => { padConnected = true; });
  window.addEventListener('gamepaddisconnected', () => {
    padConnected = [...(navigator.getGamepads ? navigator.getGamepads() : [])].some((p) => p);
    if (!padConnected) pollPad();
  });
  scheduleDraw();
  if (romReady) await openFromAddress();
}

const ready = start();
window.tarvik = {
  ready,
  get module() { return M; },
  get romReady() { return romReady; },
  pause(on) { api.pause(on ? 1 : 0); updateButtons(); },
  paused() { return api.paused() === 1; },
  settled() { return lastFile; },
  reset,
  run(seconds) { const ms = api.runSeconds(seconds); draw(true); return ms; },
  openBytes,
  giveRom,
  frameRgba() {
    const at = api.frameRgba();
    return M.HEAPU8.slice(at, at + BUFFER_WIDE * UNITS_HIGH * 4);
  },
  scale() { return scale; },
  screenText() { return api.screenText(); },
  tapeWritten() { return api.tapeWritten(); },
  status() { return api.status(); },
  draw() { draw(true); },
};
})();
