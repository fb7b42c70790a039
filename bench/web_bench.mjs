// The web page against tarvik-cli, side by side in one run: the emulation flat out (SECONDS of
// emulated time, host time for each, at BASIC's prompt and with a BASIC program running), and the share of one core the browser
// uses while the page runs the machine at real time (every process of its profile, user +
// system time from /proc over REAL seconds). Figures are printed, never asserted.
//
//   node bench/web_bench.mjs BUILD WEB SHARED [SECONDS] [REAL]
//
// Needs the web build (make web), Chromium and the npm packages of tests/web (npm ci there).
import {execFileSync} from 'node:child_process';
import {createRequire} from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const [build, web, shared, seconds = '60', real = '10'] = process.argv.slice(2);
if (!build || !web || !shared) {
  console.error('usage: node bench/web_bench.mjs BUILD WEB SHARED [SECONDS] [REAL]');
  process.exit(2);
}
const here = path.dirname(new URL(import.meta.url).pathname);
const require = createRequire(path.join(here, '..', 'tests', 'web', 'package.json'));
const {chromium} = require('playwright-core');
const roms = path.join(path.resolve(shared), 'roms');
const romFiles = ['vg5k11.bin', 'charset.rom'].map((f) => path.join(roms, f)).filter(fs.existsSync);
const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.css': 'text/css'};
const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'})); // of /proc

// A program that keeps the processor busy in BASIC.
const BUSY = '10 A=A+1:PRINT A;\r\n20 GOTO 10\r\n';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvik-bench-work-'));
fs.writeFileSync(path.join(work, 'busy.bas'), BUSY);

// tarvik-cli flat out: the host seconds its --bench line gives.
function cliSeconds(...args) {
  const line = execFileSync(path.join(build, 'tarvik-cli'),
                            ['--rom-dir', roms, '--quiet', '--bench', '--seconds', seconds, ...args],
                            {encoding: 'utf8', env: {...process.env, LANG: 'C'}});
  return line.match(/[\d.]+/g).map(Number)[3];
}
const cli = {idle: cliSeconds(), busy: cliSeconds('--load-bas', path.join(work, 'busy.bas'))};

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  const dir = (process.env.PATH || '').split(path.delimiter)
                  .find((d) => fs.existsSync(path.join(d, 'chromium')));
  return dir ? path.join(dir, 'chromium') : 'chromium';
}

const server = http.createServer((request, response) => {
  const file = path.join(path.resolve(web), path.normalize(new URL(request.url, 'http://x').pathname));
  if (!fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
  response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvik-bench-'));

// User + system clock ticks of every process started with this profile.
function browserTicks() {
  let ticks = 0;
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(profile)) continue;
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch (e) { /* ended meanwhile */ }
  }
  return ticks;
}

const context = await chromium.launchPersistentContext(profile, {
  executablePath: chromiumPath(),
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
try {
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/tarvik.html`);
  await page.evaluate(() => window.tarvik.ready);
  await page.setInputFiles('#rom-file', romFiles);
  await page.waitForFunction(() => window.tarvik.romReady);
  // Real time: the page's own timer runs the machine, at the prompt, then with the loop
  // printing (a new picture every frame).
  const realShare = async () => {
    await page.waitForTimeout(2000);
    const before = browserTicks();
    await page.waitForTimeout(Number(real) * 1000);
    return (browserTicks() - before) / TICKS / Number(real);
  };
  const share = await realShare();
  await page.evaluate((b) => window.tarvik.openBytes('busy.bas', new Uint8Array(b)), [...Buffer.from(BUSY)]);
  const busyShare = await realShare();
  // Flat out, paused meanwhile: from a power-on as tarvik-cli's runs are.
  const flatOut = (name, bytes) => page.evaluate(async ([n, b, s]) => {
    window.tarvik.pause(true);
    window.tarvik.reset();
    if (n) await window.tarvik.openBytes(n, new Uint8Array(b));
    return window.tarvik.run(s) / 1000;
  }, [name, bytes && [...bytes], Number(seconds)]);
  const web = {idle: await flatOut(), busy: await flatOut('busy.bas', Buffer.from(BUSY))};
  for (const kind of ['idle', 'busy']) {
    console.log(`flat out, ${seconds} s emulated, ${kind === 'idle' ? 'BASIC at its prompt' : 'a BASIC loop'}: ` +
                `tarvik-cli ${cli[kind].toFixed(3)} s, page ${web[kind].toFixed(3)} s; the page at ` +
                `${(100 * cli[kind] / web[kind]).toFixed(0)} % of tarvik-cli's speed ` +
                `(${(Number(seconds) / web[kind]).toFixed(0)} x real time)`);
  }
  console.log(`real time, ${real} s: the browser used ${(100 * share).toFixed(1)} % of one core at ` +
              `BASIC's prompt, ${(100 * busyShare).toFixed(1)} % with the loop printing`);
} finally {
  await context.close();
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
  fs.rmSync(work, {recursive: true, force: true});
}
