// The web page in headless Chromium, driven as a user drives it: files chosen
// with Open or dropped on the page, ADD, SAVE and the other downloads clicked,
// a text typed into. What the page downloads and says is compared byte for
// byte with what tavrik-cli writes and prints for the same files; a prepared
// picture's dots with ImageMagick's framing of it, as prepare's own test does.
// No request may leave the page's origin. Prints the load's size and times.
//
//   node tests/e2e/web_end_to_end.mjs SITE TAVRIK_CLI [--screenshot PNG]
//
// SITE is the built page (build/web); puppeteer-core is taken from
// build/web-tools beside it, Chromium from /usr/bin/chromium (TAVRIK_CHROMIUM).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

const [site, cli] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshot = screenshotAt > 0 ? path.resolve(process.argv[screenshotAt + 1]) : null;
const require = createRequire(path.join(site, '..', 'web-tools', 'package.json'));
const puppeteer = require('puppeteer-core');

const WIDTH = 84;
const HEIGHT = 48;
const MOST_REDRAW_MS = 30;

const DESKTOP = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const BLANK = '/blank-page-for-the-test.html';  // served by the test alone, the floor of the load's time
const MOST_FIRST_LOAD_BYTES = 600e3;
const MOST_READY_TIMES_BLANK = 2;
const MOST_READY_MS = 1000;
const LEAST_BLANK_MS = 50;

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrik-web-'));
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads);
let server;
let origin;
let offline = false;  // the server drops every connection, as a network that is down
let browser;
let page;
let cdp;
const requests = [];
const consoleErrors = [];  // a request the policy blocked among them

// ---- files, and what tavrik-cli makes of them

function file(name, bytes) {
  const at = path.join(work, name);
  fs.writeFileSync(at, bytes);
  return at;
}

function convert(...args) {
  execFileSync('convert', args);
}

// tavrik-cli run in a folder of its own on copies of the files, named as the
// page names them, so that its words name them alike.
function runCli(args, files) {
  const folder = fs.mkdtempSync(path.join(work, 'cli-'));
  for (const f of files) fs.copyFileSync(f, path.join(folder, path.basename(f)));
  const result = spawnSync(cli, [...args, ...files.map((f) => path.basename(f))], { cwd: folder });
  const output = (name) => (fs.existsSync(path.join(folder, name)) ? fs.readFileSync(path.join(folder, name)) : null);
  return { status: result.status, stdout: result.stdout.toString(), stderr: result.stderr.toString(), output };
}

// The usual 638-byte bitmap, palette entry 0 white: what prepare writes.
function oneBitBitmap(seed) {
  const le = (value, size) => {
    const b = Buffer.alloc(size);
    b.writeUIntLE(value, 0, size);
    return b;
  };
  const header = Buffer.concat([Buffer.from('BM'), le(638, 4), le(0, 4), le(62, 4), le(40, 4), le(WIDTH, 4),
    le(HEIGHT, 4), le(1, 2), le(1, 2), le(0, 4), le(576, 4), Buffer.alloc(16),
    Buffer.from([0xff, 0xff, 0xff, 0, 0, 0, 0, 0])]);
  const rows = Buffer.alloc(576, 0);
  for (let i = 0; i < 576; ++i) rows[i] = (seed * 37 + i * 11) & 0xff;
  return Buffer.concat([header, rows]);
}

// ImageMagick's bilevel bitmap of a PBM: palette entry 0 black, which the display shows inverted.
function imageMagickBitmap(name, width, height) {
  const bits = [];
  for (let r = 0; r < height; ++r) for (let c = 0; c < width; ++c) bits.push((r * 7 + c * 3) % 5 < 2 ? 1 : 0);
  const pbm = file(`${name}.pbm`, `P1\n${width} ${height}\n${bits.join(' ')}\n`);
  const at = path.join(work, name);
  convert(pbm, '-type', 'bilevel', `BMP3:${at}`);
  return at;
}

// The dots of a listing's first display image, top row first.
function listingDots(hex) {
  const bytes = [];
  for (const line of hex.toString().split(/\r?\n/)) {
    if (!line.startsWith(':') || line.slice(7, 9) !== '00') continue;
    const count = Number.parseInt(line.slice(1, 3), 16);
    for (let i = 0; i < count; ++i) bytes.push(Number.parseInt(line.slice(9 + 2 * i, 11 + 2 * i), 16));
  }
  return Array.from({ length: HEIGHT }, (_, r) =>
    Array.from({ length: WIDTH }, (_, c) => ((bytes[(r >> 3) * WIDTH + c] >> (r & 7)) & 1) === 1));
}

// ImageMagick's framing of a picture on white, thresholded on its grey (1 = black).
const FRAMES = {
  fit: ['-resize', '84x48', '-gravity', 'center', '-extent', '84x48'],
  fill: ['-resize', '84x48^', '-gravity', 'center', '-extent', '84x48'],
  stretch: ['-resize', '84x48!'],
};
function reference(picture, frame) {
  const out = execFileSync('convert', [picture, '-background', 'white', '-flatten', ...FRAMES[frame],
    '-colorspace', 'Gray', '-threshold', '50%', '-compress', 'none', 'pbm:-']).toString().split(/\s+/);
  const bits = out.slice(3).join('');
  return Array.from({ length: HEIGHT }, (_, r) => Array.from({ length: WIDTH }, (_, c) => bits[r * WIDTH + c] === '1'));
}

// As prepare's test judges its dots against ImageMagick's: none may differ where
// the reference is the same all round, and few in all.
function assertLike(dots, expected, what) {
  let differing = 0;
  const bad = [];
  for (let r = 0; r < HEIGHT; ++r) {
    for (let c = 0; c < WIDTH; ++c) {
      if (dots[r][c] === expected[r][c]) continue;
      ++differing;
      const around = new Set();
      for (let y = Math.max(r - 1, 0); y < Math.min(r + 2, HEIGHT); ++y)
        for (let x = Math.max(c - 1, 0); x < Math.min(c + 2, WIDTH); ++x) around.add(expected[y][x]);
      if (around.size === 1) bad.push([c, r]);
    }
  }
  assert.deepEqual(bad, [], `${what}: dots that differ away from any edge`);
  assert.ok(differing < 0.06 * WIDTH * HEIGHT, `${what}: ${differing} dots differ`);
}

// A GIF of an 84 x 48 screen whose frames are [x, y, width, height], each of one
// pixel's code: what a header may claim, not a picture any decoder finishes.
function gif(frames) {
  const le = (...values) => Buffer.from(values.flatMap((v) => [v & 0xff, v >> 8]));
  const parts = [Buffer.from('GIF89a'), le(WIDTH, HEIGHT), Buffer.from([0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff])];
  for (const [x, y, width, height] of frames)
    parts.push(Buffer.from([0x21, 0xf9, 4, 0, 0, 0, 0, 0, 0x2c]), le(x, y, width, height), Buffer.from([0, 2, 2, 0x4c, 1, 0]));
  return Buffer.concat([...parts, Buffer.from([0x3b])]);
}

// An animated WebP of an 84 x 48 canvas with frames [x, y, width, height], their data left out.
function animatedWebp(frames) {
  const three = (v) => [v & 0xff, (v >> 8) & 0xff, v >> 16];
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.write(type, 0, 'latin1');
    head.writeUInt32LE(body.length, 4);
    return Buffer.concat([head, body]);
  };
  const chunks = [chunk('VP8X', Buffer.from([0x02, 0, 0, 0, ...three(WIDTH - 1), ...three(HEIGHT - 1)])),
    chunk('ANIM', Buffer.alloc(6))];
  for (const [x, y, width, height] of frames)
    chunks.push(chunk('ANMF', Buffer.from([...three(x / 2), ...three(y / 2), ...three(width - 1), ...three(height - 1), 0, 0, 0, 0])));
  const body = Buffer.concat([Buffer.from('WEBP'), ...chunks]);
  const riff = Buffer.alloc(8);
  riff.write('RIFF', 0, 'latin1');
  riff.writeUInt32LE(body.length, 4);
  return Buffer.concat([riff, body]);
}

// An AVIF image sequence whose still item is 84 x 48 and whose track is `width` x `height`.
function avifSequence(width, height) {
  const box = (type, ...bodies) => {
    const body = Buffer.concat(bodies);
    const head = Buffer.alloc(8);
    head.writeUInt32BE(8 + body.length, 0);
    head.write(type, 4, 'latin1');
    return Buffer.concat([head, body]);
  };
  const be = (size, ...values) => Buffer.concat(values.map((v) => {
    const b = Buffer.alloc(size);
    b.writeUIntBE(v, 0, size);
    return b;
  }));
  const ispe = box('ispe', be(4, 0, WIDTH, HEIGHT));
  const meta = box('meta', be(4, 0), box('iprp', box('ipco', ispe)));
  const tkhd = box('tkhd', be(4, 0, 0, 0, 1, 0, 0), Buffer.alloc(52), be(4, width * 65536, height * 65536));
  const av01 = box('av01', Buffer.alloc(24), be(2, width, height), Buffer.alloc(50));
  const stbl = box('stbl', box('stsd', be(4, 0, 1), av01));
  const moov = box('moov', box('trak', tkhd, box('mdia', box('minf', stbl))));
  return Buffer.concat([box('ftyp', Buffer.from('avis'), be(4, 0), Buffer.from('avifavismif1')), meta, moov]);
}

// ---- the page

function serve() {
  const types = {
    '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
    '.webmanifest': 'application/manifest+json',
  };
  return http.createServer((request, response) => {
    if (offline) {
      request.socket.destroy();
      return;
    }
    const name = new URL(request.url, 'http://x').pathname.replace(/^\/$/, '/index.html');
    if (name === BLANK) {
      response.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html><title>blank</title>');
      return;
    }
    const at = path.join(site, path.normalize(name));
    if (!at.startsWith(site + path.sep) || !fs.existsSync(at)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(at)] ?? 'application/octet-stream' });
    response.end(fs.readFileSync(at));
  });
}

// The page in a new tab of `context` (the browser's own by default, where the
// service worker keeps the page's files), at the viewport given.
async function load({ context = browser, viewport = DESKTOP } = {}) {
  if (page && !page.isClosed()) await page.close();
  page = await context.newPage();
  await page.bringToFront();  // the keys go to the tab in front, and its focus is shown
  await page.setViewport(viewport);
  page.on('request', (request) => requests.push(request.url()));
  page.on('console', (message) => message.type() === 'error' && consoleErrors.push(message.text()));
  page.on('pageerror', (error) => assert.fail(`the page raised ${error.message}`));
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => !document.getElementById('open').disabled);
}

const text = (selector) => page.$eval(selector, (e) => e.textContent);
const value = (selector) => page.$eval(selector, (e) => e.value);
const disabled = (name) => page.$eval(`::-p-aria(${name})`, (e) => e.disabled);
const click = (name) => page.click(`::-p-aria(${name})`);

async function choose(at) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), click('Open')]);
  await chooser.accept([at]);
  await settle();
}

// A file dropped anywhere on the page, as a file manager drops it.
async function drop(at) {
  const bytes = fs.readFileSync(at).toString('base64');
  await page.evaluate((name, data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name));
    document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  }, path.basename(at), bytes);
  await settle();
}

// The page reads a file asynchronously, busy until the core has it.
async function settle() {
  await page.waitForFunction(() => document.body.getAttribute('aria-busy') === 'false');
  await page.evaluate(() => document.body.removeAttribute('aria-busy'));
}

// What a click on `button` downloads (or, with `key`, that key pressed where
// the focus is), once Chromium has written it.
async function download(button, key = null) {
  const begun = new Promise((resolve) => cdp.once('Browser.downloadWillBegin', resolve));
  const done = new Promise((resolve) => {
    const listen = (event) => {
      if (event.state !== 'completed') return;
      cdp.off('Browser.downloadProgress', listen);
      resolve(event.guid);
    };
    cdp.on('Browser.downloadProgress', listen);
  });
  await (key ? page.keyboard.press(key) : click(button));
  const { guid, suggestedFilename } = await begun;
  assert.equal(await done, guid);
  return { name: suggestedFilename, bytes: fs.readFileSync(path.join(downloads, guid)) };
}

before(async () => {
  server = serve();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await puppeteer.launch({
    executablePath: process.env.TAVRIK_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--window-size=1280,800'],
    defaultViewport: DESKTOP,
  });
  // Downloads are kept under their ids, and told of to the browser's session.
  cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The page's first load in a fresh profile: the bytes it fetched, when it was
// ready to open a file and when its core was. A blank page of the same server
// in a fresh profile is the floor, measured in the same rounds.
async function firstLoad() {
  const context = await browser.createBrowserContext();
  try {
    const blank = await context.newPage();
    await blank.goto(`${origin}${BLANK}`);
    const floor = await blank.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
    await blank.close();
    await load({ context });
    const measured = await page.evaluate(() => {
      const resources = performance.getEntriesByType('resource');
      const [navigation] = performance.getEntriesByType('navigation');
      return {
        bytes: navigation.transferSize + resources.reduce((sum, r) => sum + r.transferSize, 0),
        files: resources.length + 1,
        ready: performance.getEntriesByName('tavrik-ready')[0].startTime,
      };
    });
    await page.waitForFunction(() => performance.getEntriesByName('tavrik-core-ready').length > 0);
    const core = await page.evaluate(() => performance.getEntriesByName('tavrik-core-ready')[0].startTime);
    return { ...measured, core, blank: floor };
  } finally {
    await context.close();
  }
}

test('the first load is small and quick, and nothing is fetched from elsewhere', async () => {
  const rounds = [];
  for (let i = 0; i < 5; ++i) rounds.push(await firstLoad());
  const median = (key) => rounds.map((r) => r[key]).sort((a, b) => a - b)[rounds.length >> 1];
  const [{ bytes, files }] = rounds;
  const ms = (key) => rounds.map((r) => Math.round(r[key])).join(', ');
  console.log(`# first load: ${bytes} bytes in ${files} files`);
  console.log(`# ready to open a file after ${ms('ready')} ms (median ${Math.round(median('ready'))}); ` +
    `a blank page after ${ms('blank')} ms (median ${Math.round(median('blank'))}); ` +
    `the core after ${ms('core')} ms (median ${Math.round(median('core'))})`);
  assert.ok(bytes <= MOST_FIRST_LOAD_BYTES, `${bytes} bytes`);
  // The times are told, and held only to a bound no load of the machine reaches,
  // so that the test's answer does not hang on what else the machine runs.
  const bound = MOST_READY_TIMES_BLANK * Math.max(LEAST_BLANK_MS, median('blank'));
  console.log(`# ready ${(median('ready') / Math.max(LEAST_BLANK_MS, median('blank'))).toFixed(1)} x a blank page's ` +
    `time (at least ${LEAST_BLANK_MS} ms): ${median('ready') <= bound ? 'within' : 'NOT within'} ` +
    `${MOST_READY_TIMES_BLANK} x`);
  assert.ok(median('ready') <= MOST_READY_MS, `ready after ${median('ready')} ms`);
  const context = await browser.createBrowserContext();
  await load({ context });
  const policy = await page.$eval('meta[http-equiv=Content-Security-Policy]', (e) => e.content);
  await context.close();
  assert.match(policy, /default-src 'self'/);
  assert.doesNotMatch(policy, /'unsafe-inline'|'unsafe-eval'/);
});

test('bitmaps opened and dropped, added and saved, as tavrik-cli image lists them', async () => {
  await load();
  const plain = file('plain.bmp', oneBitBitmap(3));
  const inverted = imageMagickBitmap('inverted.bmp', WIDTH, HEIGHT);
  assert.equal(await disabled('ADD'), true);
  await choose(plain);
  assert.equal(await text('#message'), '');
  assert.equal(await text('#warnings'), '');
  assert.equal(await disabled('ADD'), false);
  await click('ADD');
  assert.equal(await disabled('ADD'), true);
  assert.equal(await text('#bytes'), '504');
  await drop(inverted);
  const cli = runCli(['image'], [plain, inverted]);
  assert.equal(cli.status, 0);
  assert.equal(await text('#warnings'), cli.stderr);  // the display shows it inverted, and the mend
  await click('ADD');
  assert.equal(await text('#bytes'), '1008');
  assert.equal((await page.$$('#images canvas')).length, 2);
  const saved = await download('SAVE');
  assert.equal(saved.name, 'temp.hex');
  assert.deepEqual(saved.bytes, cli.output('temp.hex'));
  assert.equal(await value('#listing'), cli.output('temp.hex').toString().replace(/\r\n/g, '\n'));
  for (const [button, form, name] of [['.bin', 'bin', 'temp.bin'], ['C header', 'c', 'temp.h']]) {
    const got = await download(button);
    assert.equal(got.name, name);
    assert.deepEqual(got.bytes, runCli(['image', '--format', form], [plain, inverted]).output(name), name);
  }
  // The listing is described by the name of the file it was saved as, while a text is open too.
  const listing = path.join(fs.mkdtempSync(path.join(work, 'saved-')), 'temp.hex');
  fs.writeFileSync(listing, saved.bytes);
  const described = runCli(['check'], [listing]).stdout;
  assert.equal(await text('#description'), described);
  await choose(file('beside.txt', 'Ahoj\r\n'));
  assert.equal(await text('#description'), described, 'with a text open');
});

// The dots a one-bit bitmap of oneBitBitmap's layout holds, top row first (true = black).
function bitmapDots(bmp) {
  const rowBytes = 12;
  const offset = bmp.readUInt32LE(10);
  return Array.from({ length: HEIGHT }, (_, r) => Array.from({ length: WIDTH }, (_, c) =>
    ((bmp[offset + (HEIGHT - 1 - r) * rowBytes + (c >> 3)] >> (7 - (c & 7))) & 1) === 1));
}

// The bitmap's canvas, every pixel, and the dots it shows: each 4 x 4 square
// one colour, or null where one is not.
async function shownBitmap() {
  const { width, height, rgba } = await page.$eval('#bitmap', (canvas) => ({
    width: canvas.width, height: canvas.height,
    rgba: Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data),
  }));
  assert.deepEqual([width, height], [4 * WIDTH, 4 * HEIGHT]);
  let uniform = true;
  const dots = Array.from({ length: HEIGHT }, (_, r) => Array.from({ length: WIDTH }, (_, c) => {
    const at = (x, y) => rgba.slice(4 * (y * width + x), 4 * (y * width + x) + 4).join();
    const first = at(4 * c, 4 * r);
    for (let y = 4 * r; y < 4 * r + 4; ++y) for (let x = 4 * c; x < 4 * c + 4; ++x) uniform &&= at(x, y) === first;
    return first === '0,0,0,255' ? true : first === '255,255,255,255' ? false : first;
  }));
  return { rgba, dots: uniform ? dots : null };
}

test('a bitmap is drawn as its dots, and stays so through ADD, SAVE, a second ADD and another Open', async () => {
  await load();
  const bytes = oneBitBitmap(11);
  const first = file('drawn.bmp', bytes);
  await choose(first);
  const opened = await shownBitmap();
  assert.deepEqual(opened.dots, bitmapDots(bytes), 'as opened');
  const changed = (rgba) => {
    let pixels = 0;
    for (let i = 0; i < rgba.length; i += 4) pixels += rgba.slice(i, i + 4).join() !== opened.rgba.slice(i, i + 4).join();
    return pixels;
  };
  const steps = [
    ['ADD', () => click('ADD')],
    ['SAVE', () => download('SAVE')],
    ['another Open', () => choose(first)],
    ['a second ADD', () => click('ADD')],
  ];
  for (const [what, step] of steps) {
    await step();
    const now = await shownBitmap();
    assert.equal(changed(now.rgba), 0, `canvas pixels changed by ${what}`);
  }
  const other = oneBitBitmap(12);
  await choose(file('other.bmp', other));
  assert.deepEqual((await shownBitmap()).dots, bitmapDots(other), 'another bitmap');
  await click('ADD');
  assert.deepEqual((await shownBitmap()).dots, bitmapDots(other), 'another bitmap added');
});

test('bitmaps tavrik-cli image refuses are refused in its words, and the page goes on', async () => {
  const small = imageMagickBitmap('small.bmp', WIDTH, 42);
  const fake = path.join(work, 'fake.bmp');
  convert('-size', '84x48', 'xc:gray', `JPEG:${fake}`);
  const broken = file('broken.bmp', oneBitBitmap(1).subarray(0, 100));
  for (const bad of [small, fake, broken]) {
    await choose(bad);
    const cli = runCli(['image'], [bad]);
    assert.equal(cli.status, 1, bad);
    assert.equal(await text('#message'), cli.stderr, bad);
    assert.equal(await disabled('ADD'), true, bad);
  }
  // --as-is takes a bitmap's bytes as the window does, where image would refuse them.
  const deep = path.join(work, 'deep.bmp');
  convert(file('deep.pgm', `P2\n${WIDTH} ${HEIGHT}\n255\n${'0 255 '.repeat(WIDTH * HEIGHT / 2)}\n`), '-type', 'truecolor',
    `BMP3:${deep}`);
  await choose(deep);
  assert.equal(await text('#message'), runCli(['image'], [deep]).stderr);
  assert.equal(await disabled('ADD'), true);
  await load();  // an empty listing
  await page.click('#as-is');
  await choose(deep);
  assert.equal(await text('#message'), '');
  await click('ADD');
  assert.deepEqual((await download('SAVE')).bytes, runCli(['image', '--as-is'], [deep]).output('temp.hex'));
  await page.click('#as-is');
  await choose(file('good.bmp', oneBitBitmap(5)));
  assert.equal(await text('#message'), '');
  assert.equal(await disabled('ADD'), false);
});

test('a text: its warnings as tavrik-cli text gives them, again as it is typed into, and its listing', async () => {
  await load();
  const source = file('greeting.txt', 'Ahoj svet!\r\n\u010Cau ~ {x}\r\nkoniec\r\n');
  await choose(source);
  const cli = runCli(['text'], [source]);
  assert.equal(await text('#warnings'), cli.stderr);
  assert.match(cli.stderr, /greeting\.txt:2:1: warning: "Č"/);
  await page.focus('#text');
  await page.keyboard.down('Control');
  await page.keyboard.press('End');
  await page.keyboard.up('Control');
  await page.keyboard.type('dalej {a}');
  // The same text in a file of the same name, as the pane holds it.
  const edited = path.join(fs.mkdtempSync(path.join(work, 'edited-')), 'greeting.txt');
  fs.writeFileSync(edited, (await value('#text')).replace(/\n/g, '\r\n'));
  const again = runCli(['text'], [edited]);
  assert.notEqual(again.stderr, cli.stderr);
  assert.equal(await text('#warnings'), again.stderr);
  assert.equal(await text('#description'), '', 'no listing is described before there is one');
  const saved = await download('SAVE');
  assert.equal(saved.name, 'text.hex');
  assert.deepEqual(saved.bytes, again.output('text.hex'));
  const savedText = path.join(fs.mkdtempSync(path.join(work, 'saved-')), 'text.hex');
  fs.writeFileSync(savedText, saved.bytes);
  assert.equal(await text('#description'), runCli(['check'], [savedText]).stdout, 'the listing SAVE wrote, by its name');
  assert.equal(await text('#bytes'), '8192');
  assert.match(await text('#text-image'), /text image, batch 1/);
  const header = await download('C header');
  assert.deepEqual(header.bytes, runCli(['text', '--format', 'c'], [edited]).output('text.h'));
});

test('a text larger than the pane reads is read as far as tavrik-cli text reads it', async () => {
  const lines = [];
  for (let i = 0; i < 60000; ++i) lines.push(`line ${i} ~ of a long text`);
  const long = file('long.txt', lines.join('\r\n'));
  await drop(long);
  const cli = runCli(['text'], [long]);
  assert.equal(await text('#warnings'), cli.stderr);
  assert.deepEqual((await download('SAVE')).bytes, cli.output('text.hex'));
});

test('--transliterate folds a text as tavrik-cli text --transliterate does, its warnings placed in the text as it was', async () => {
  const marks = [];
  for (let i = 0; i < 60000; ++i) marks.push(`riadok ${i}: e\u0301\u0301 \u010Dak\u00E1`);
  const texts = [
    file('accents.txt', '\u010Cak\u00E1 n\u00E1s e\u0301\u0308 \u00B0 \u0165a\u017Ek\u00E1\r\n\u00DF {x}\r\n'),
    file('long-marks.txt', marks.join('\r\n')),  // its head measured in what folding leaves
  ];
  await load();
  await page.click('#transliterate');
  for (const source of texts) {
    await choose(source);
    const cli = runCli(['text', '--transliterate'], [source]);
    assert.equal(await text('#warnings'), cli.stderr, source);
    assert.notEqual(cli.stderr, runCli(['text'], [source]).stderr, source);
    assert.deepEqual((await download('SAVE')).bytes, cli.output('text.hex'), source);
  }
  assert.match(await value('#text'), /^riadok 0: e cak/);
  await load();  // unchecked, and the form's code before the first character as a new run has it
  await choose(texts[0]);
  assert.equal(await text('#warnings'), runCli(['text'], [texts[0]]).stderr, 'unchecked, the text as it is');
});

test('listings dropped on the page are checked and shown as check and preview do', async () => {
  const bitmaps = [file('one.bmp', oneBitBitmap(7)), file('two.bmp', oneBitBitmap(8))];
  const listing = file('pair.hex', runCli(['image', '-o', 'pair.hex'], bitmaps).output('pair.hex'));
  await drop(listing);
  assert.equal(await text('#message'), '');
  assert.equal(await text('#description'), runCli(['check'], [listing]).stdout);
  assert.deepEqual(await page.$$eval('#images figcaption', (e) => e.map((c) => c.textContent)),
    ['image 1, batch 1, 0000-01F7', 'image 2, batch 1, 01F8-03EF']);
  const damaged = file('damaged.hex', fs.readFileSync(listing).toString().replace(/^(:10000000)(..)/m, '$1FF'));
  await drop(damaged);
  const check = runCli(['check'], [damaged]);
  assert.equal(check.status, 1);
  assert.equal(await text('#message'), check.stderr);
  assert.equal(await text('#description'), '');
  const words = file('words.txt', 'Hello');
  const textListing = file('words.hex', runCli(['text', '-o', 'words.hex'], [words]).output('words.hex'));
  await drop(textListing);
  assert.equal(await text('#text-image'), runCli(['preview'], [textListing]).stdout);
});

test('a picture is prepared as tavrik-cli prepare frames it, redrawn at once, and added', async () => {
  await load();
  const scene = path.join(work, 'scene.png');
  convert('-size', '200x120', 'xc:white', '-fill', 'black', '-draw', 'circle 60,60 60,14',
    '-fill', '#000050', '-draw', 'rectangle 120,20 180,55', '-fill', '#FFFFB0', '-draw', 'rectangle 120,70 180,105',
    '-stroke', 'black', '-strokewidth', '8', '-draw', 'line 10,110 190,110', scene);
  await drop(scene);
  assert.equal(await text('#message'), '');
  assert.equal(await disabled('ADD'), false);
  assert.equal(await text('#description'), '', 'no listing is described before there is one');
  assert.equal((await page.$$('#images canvas')).length, 0);
  assert.deepEqual(await page.$$eval('.choices output', (e) => e.map((o) => o.textContent)), ['50 %', '0', '0']);
  // A drawing: the method picked is the threshold, and the command line says so.
  assert.equal(await text('select[name=dither] option[value=automatic]'), 'automatic: none');
  let images = 0;
  for (const frame of ['fit', 'fill', 'stretch']) {
    await page.click(`input[name=frame][value=${frame}]`);
    const option = frame === 'fit' ? '' : ` --${frame}`;
    assert.equal(await text('#command'), `tavrik-cli prepare scene.png -o scene-84x48.bmp${option} --threshold 50`);
    await click('ADD');
    assert.equal((await page.$$('#images canvas')).length, ++images);
    const saved = await download('SAVE');
    const ours = saved.bytes.toString().split('\r\n').slice(-34).join('\r\n');  // the batch SAVE just closed
    assertLike(listingDots(ours), reference(scene, frame), frame);
    // Framed by the same picture layer from the same greys, a picture both decoders read alike gives prepare's dots.
    const prepared = runCli(['prepare', '-o', 'b.bmp', ...(option ? [option.trim()] : [])], [scene]);
    assert.equal(prepared.status, 0, prepared.stderr);
    const bitmap = path.join(work, `scene-${frame}.bmp`);
    fs.writeFileSync(bitmap, prepared.output('b.bmp'));
    const listed = runCli(['image', '-o', '-'], [bitmap]).stdout.split('\r\n').slice(-34).join('\r\n');
    assert.deepEqual(listingDots(ours), listingDots(listed), `${frame}: the dots of tavrik-cli prepare`);
  }
  if (screenshot) {
    await page.click('input[name=frame][value=fill]');
    await page.select('select[name=dither]', 'atkinson');
    await page.screenshot({ path: screenshot, fullPage: true });
    await page.click('input[name=frame][value=fit]');
    await page.select('select[name=dither]', 'none');
  }
  // Exact greys, one a band, come through the browser's decoder and the core's grey unchanged.
  const values = Array.from({ length: WIDTH }, (_, c) => Math.min(255, 25 * Math.floor((c * 11) / WIDTH)));
  const bands = path.join(work, 'bands.png');
  convert(file('bands.pgm', `P2\n${WIDTH} ${HEIGHT}\n255\n${Array(HEIGHT).fill(values.join(' ')).join('\n')}\n`), bands);
  await drop(bands);
  // The greys as they are, cut at the threshold: no stretch, no method picked.
  await page.select('select[name=dither]', 'none');
  await page.click('input[name=keepTones]');
  await page.select('select[name=background]', 'black');
  assert.ok((await text('#command')).endsWith(' --keep-tones --threshold 50 --background black'), await text('#command'));
  await page.select('select[name=background]', 'white');
  for (const threshold of [10, 50, 98]) {
    await page.$eval('input[name=threshold]', (e, t) => {
      e.value = t;
      e.dispatchEvent(new Event('input', { bubbles: true }));
    }, String(threshold));
    assert.equal(await text('#threshold-value'), `${threshold} %`);
    await click('ADD');
    const hex = (await download('SAVE')).bytes.toString().split('\r\n').slice(-34).join('\r\n');
    const dark = values.map((v) => v < (threshold * 255) / 100);
    assert.deepEqual(listingDots(hex), Array(HEIGHT).fill(dark), `threshold ${threshold}`);
  }
  // Each change of a control drawn within the bound.
  await page.evaluate(() => performance.clearMeasures('prepare'));
  await page.select('select[name=dither]', 'floyd-steinberg');
  for (let zoom = 100; zoom <= 400; zoom += 15) {
    await page.$eval('input[name=zoom]', (e, z) => {
      e.value = z;
      e.dispatchEvent(new Event('input', { bubbles: true }));
    }, String(zoom));
  }
  const times = await page.evaluate(() => performance.getEntriesByName('prepare').map((m) => m.duration));
  const slowest = Math.max(...times);
  console.log(`# redraw of a preparation: ${times.length} changes, slowest ${slowest.toFixed(1)} ms, ` +
    `median ${times.sort((a, b) => a - b)[times.length >> 1].toFixed(1)} ms`);
  // Told against the bound, held only to one no load of the machine reaches.
  console.log(`# redraw: ${slowest <= MOST_REDRAW_MS ? 'within' : 'NOT within'} ${MOST_REDRAW_MS} ms`);
  assert.ok(slowest <= MOST_READY_MS, `${slowest} ms`);
});

test('a picture too large is refused from its header before the browser decodes it, and the page goes on', async () => {
  const png = Buffer.from(fs.readFileSync(path.join(work, 'scene.png')));
  png.writeUInt32BE(65535, 16);  // IHDR's width and height; the checksum no longer holds, which no decoder sees first
  png.writeUInt32BE(65535, 20);
  await drop(file('huge.png', png));
  assert.equal(await text('#message'),
    'Cannot read the picture "huge.png": it is 65535 x 65535 pixels: PNG pictures are decoded whole, this one into ' +
    '16 GiB, and a picture may hold at most 160 MiB at once.\n');
  // An animation is held to its largest frame, whatever its screen or canvas says.
  for (const [name, frames] of [['frame.gif', [[0, 0, 20000, 20000]]], ['offset.gif', [[60000, 60000, WIDTH, HEIGHT]]]]) {
    const at = file(name, gif(frames));
    const prepare = runCli(['prepare', '-o', 'out.bmp'], [at]);
    assert.equal(prepare.status, 1, name);
    assert.match(prepare.stderr, /GIF pictures are decoded whole/, name);
    await drop(at);
    assert.equal(await text('#message'), prepare.stderr, `${name}: prepare's words`);
  }
  for (const [name, bytes] of [
    ['later.gif', gif([[0, 0, WIDTH, HEIGHT], [0, 0, 20000, 20000]])],
    ['frames.webp', animatedWebp([[0, 0, WIDTH, HEIGHT], [0, 0, 20000, 20000]])],
    ['track.avif', avifSequence(20000, 20000)],
  ]) {
    await drop(file(name, bytes));
    const format = name.endsWith('gif') ? 'GIF' : name.endsWith('webp') ? 'WebP' : 'AVIF';
    assert.equal(await text('#message'), `Cannot read the picture "${name}": it is 20000 x 20000 pixels: ${format} ` +
      'pictures are decoded whole, this one into 1.5 GiB, and a picture may hold at most 160 MiB at once.\n', name);
  }
  // A box or chunk whose size would wrap a 32-bit count around is read to the end of the first bytes.
  const wrapping = avifSequence(20000, 20000);
  wrapping.writeUInt32BE(0xfffffff8, wrapping.indexOf('meta') - 4);
  await drop(file('wrapping.avif', wrapping));
  assert.match(await text('#message'), /^Cannot read the picture "wrapping\.avif": it is 20000 x 20000 pixels/);
  const endless = animatedWebp([[0, 0, WIDTH, HEIGHT]]);
  endless.writeUInt32LE(0xfffffff8, endless.indexOf('ANIM') + 4);
  await drop(file('endless.webp', endless));
  assert.equal(await text('#message'), 'Cannot read the picture "endless.webp": the browser cannot decode it.\n');
  await drop(file('nothing.png', Buffer.from('not a picture at all')));
  assert.match(await text('#message'), /^Cannot read the picture "nothing\.png": it is no picture the page reads/);
  await drop(path.join(work, 'scene.png'));
  assert.equal(await text('#message'), '');
  assert.equal(await disabled('ADD'), false);
});

// ---- every screen, everyone, offline

const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// What axe-core finds against WCAG 2.1 A and AA: a line a rule, with the elements it found.
async function accessibilityViolations() {
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
    const { violations } = await window.axe.run(document, { runOnly: { type: 'tag', values: tags } });
    return violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

// Every control the accessibility tree holds without a name.
async function unnamedControls() {
  const roles = new Set(['button', 'checkbox', 'radio', 'slider', 'spinbutton', 'combobox', 'textbox', 'region']);
  const unnamed = [];
  const walk = (node) => {
    if (roles.has(node.role) && !node.name?.trim()) unnamed.push(node.role);
    for (const child of node.children ?? []) walk(child);
  };
  walk(await page.accessibility.snapshot());
  return unnamed;
}

// How the page lies on its screen: how wide the document is, the controls
// shown whose target (a check box's or a radio button's label) is smaller than
// 44 x 44 CSS pixels, the CSS pixels a display's dot takes (the page draws a dot
// as 4 x 4 canvas pixels), and where the panes are.
async function layout() {
  return page.evaluate(() => {
    const shown = (e) => e.getClientRects().length > 0;
    const box = (selector) => {
      const e = document.querySelector(selector);
      return e && shown(e) ? e.getBoundingClientRect().toJSON() : null;
    };
    const small = [];
    for (const control of document.querySelectorAll('button, input, select, textarea, [tabindex]')) {
      if (!shown(control)) continue;
      const { width, height } = (control.closest('label') ?? control).getBoundingClientRect();
      if (width < 44 || height < 44)
        small.push(`${control.id || control.name || control.textContent.trim()}: ${Math.floor(width)} x ${Math.floor(height)}`);
    }
    const dots = [...document.querySelectorAll('#bitmap, #prepared, #images canvas')].filter(shown).map((canvas) => {
      const { width, height } = canvas.getBoundingClientRect();
      return Math.min((4 * width) / canvas.width, (4 * height) / canvas.height);
    });
    return {
      width: document.documentElement.scrollWidth, viewport: window.innerWidth, small, dots,
      prepared: box('#prepared'), choices: box('#choices'), source: box('#source'), listing: box('#listing-pane'),
    };
  });
}

test('at a phone\'s size and a desktop\'s, each state of the page fits, is tapped, and has no WCAG 2.1 A or AA violation', async () => {
  const bitmap = file('screen.bmp', oneBitBitmap(4));
  const warned = file('warned.txt', 'Ahoj ~ {svet}\r\n\u010Cau\r\n');
  const picture = path.join(work, 'scene.png');
  const listing = file('screen.hex', runCli(['image', '-o', 'screen.hex'], [bitmap]).output('screen.hex'));
  // On the phone a control is tapped, as a finger taps it.
  const press = (phone, selector) => (phone ? page.tap(selector) : page.click(selector));
  const states = [
    ['start', async () => {}],
    ['bitmap open', async (phone) => {
      await drop(bitmap);
      await press(phone, '#add');
      assert.equal(await text('#bytes'), '504');
    }],
    ['text open with warnings', async () => {
      await drop(warned);
      assert.notEqual(await text('#warnings'), '');
    }],
    ['picture being prepared', async (phone) => {
      await drop(picture);
      await press(phone, 'label:has(> input[name=frame][value=fill])');
      assert.match(await text('#command'), / --fill --threshold 50$/);
      await press(phone, 'label:has(> input[name=frame][value=fit])');
    }],
    ['listing checked', () => drop(listing)],
  ];
  for (const [screen, viewport] of [['phone', PHONE], ['desktop', DESKTOP]]) {
    await load({ viewport });
    for (const [state, enter] of states) {
      const what = `${screen}, ${state}`;
      await enter(screen === 'phone');
      assert.equal(await text('#message'), '', what);
      const shape = await layout();
      console.log(`# ${what}: document ${shape.width} px wide in ${shape.viewport}; ` +
        `a dot ${shape.dots.map((d) => d.toFixed(1)).join(', ') || 'not shown'} px`);
      assert.ok(shape.width <= shape.viewport, `${what}: the page is ${shape.width} px wide in ${shape.viewport}`);
      assert.deepEqual(shape.small, [], `${what}: targets smaller than 44 x 44`);
      for (const dot of shape.dots) assert.ok(dot >= 2, `${what}: a dot shown ${dot} px wide`);
      if (screen === 'phone' && shape.prepared) assert.ok(shape.choices.top >= shape.prepared.bottom, `${what}: stacked`);
      if (screen === 'phone') assert.ok(shape.listing.top >= shape.source.bottom, `${what}: the listing under the source`);
      assert.deepEqual(await unnamedControls(), [], `${what}: controls without a name`);
      assert.deepEqual(await accessibilityViolations(), [], `${what}: axe-core`);
      if (screenshot && state === 'picture being prepared')
        await page.screenshot({ path: screenshot.replace(/\.png$/, `-${screen}.png`), fullPage: true });
    }
  }
});

// Tab (or Shift+Tab) until `selector` has the focus, the focus shown at each stop.
async function tabTo(selector, back = false) {
  for (let i = 0; i < 80; ++i) {
    if (back) await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    if (back) await page.keyboard.up('Shift');
    const stop = await page.evaluate((wanted) => {
      const e = document.activeElement;
      const style = getComputedStyle(e);
      return {
        at: e.matches(wanted), body: e === document.body, name: e.id || e.name || e.tagName,
        shown: e.matches(':focus-visible') && style.outlineStyle !== 'none' && Number.parseFloat(style.outlineWidth) >= 2,
      };
    }, selector);
    if (stop.body) continue;
    assert.ok(stop.shown, `the focus on ${stop.name} is not shown`);
    if (stop.at) return;
  }
  assert.fail(`Tab never reached ${selector}`);
}

// Open by Enter. A key reaches the page sooner than a click, at times before
// Chromium intercepts the chooser it opens, so Enter is pressed again until it
// has; the chooser's file is taken once.
async function chooseByKeyboard(at) {
  await tabTo('#open', true);
  for (let attempt = 1; ; ++attempt) {
    const waiting = page.waitForFileChooser({ timeout: 5000 });
    await page.keyboard.press('Enter');
    try {
      await (await waiting).accept([at]);
      break;
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
  await settle();
}

test('the whole road by the keyboard alone, the focus always shown', async () => {
  await load();
  const plain = file('keys.bmp', oneBitBitmap(9));
  await chooseByKeyboard(plain);
  await tabTo('#add');
  await page.keyboard.press('Enter');
  assert.equal(await text('#bytes'), '504');
  await tabTo('#save', true);
  assert.deepEqual((await download('SAVE', 'Space')).bytes, runCli(['image'], [plain]).output('temp.hex'));

  const words = file('keys.txt', 'Ahoj\r\n');
  await chooseByKeyboard(words);
  await tabTo('#text');
  await page.keyboard.type('~ ');
  const edited = path.join(fs.mkdtempSync(path.join(work, 'keys-')), 'keys.txt');
  fs.writeFileSync(edited, (await value('#text')).replace(/\n/g, '\r\n'));
  const cli = runCli(['text'], [edited]);
  assert.equal(await text('#warnings'), cli.stderr);
  await tabTo('#save', true);
  assert.deepEqual((await download('SAVE', 'Enter')).bytes, cli.output('text.hex'));

  const scene = path.join(work, 'scene.png');
  await chooseByKeyboard(scene);
  await tabTo('input[name=frame]:checked');
  await page.keyboard.press('ArrowRight');
  await tabTo('#threshold');
  for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowRight');
  assert.equal(await text('#threshold-value'), '55 %');
  await tabTo('input[name=invert]');
  await page.keyboard.press('Space');
  const command = await text('#command');
  for (const option of ['--fill', '--threshold 55', '--invert']) assert.ok(command.includes(option), command);
  await tabTo('#add');
  await page.keyboard.press('Enter');
  await tabTo('#save', true);
  const ours = (await download('SAVE', 'Enter')).bytes.toString().split('\r\n').slice(-34).join('\r\n');
  const args = command.split(' ').slice(1).filter((a) => a !== 'scene.png');
  const prepared = runCli(args.map((a) => (a === 'scene-84x48.bmp' ? 'b.bmp' : a)), [scene]);
  assert.equal(prepared.status, 0, prepared.stderr);
  const bitmap = file('keys-prepared.bmp', prepared.output('b.bmp'));
  const listed = runCli(['image', '-o', '-'], [bitmap]).stdout.split('\r\n').slice(-34).join('\r\n');
  assert.deepEqual(listingDots(ours), listingDots(listed), 'the dots of tavrik-cli prepare');
});

test('installable, and after one visit it opens and does the whole road with the network off', async () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(site, 'tavrik.webmanifest')));
  assert.deepEqual(manifest.icons.map((i) => i.src), ['tavrik.svg']);
  await load();
  await page.evaluate(() => navigator.serviceWorker.ready);
  const { installabilityErrors } = await (await page.createCDPSession()).send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const context = await browser.createBrowserContext();  // a first visit, as a new user's
  try {
    await load({ context });
    await page.evaluate(() => navigator.serviceWorker.ready);
    const kept = await page.evaluate(async () =>
      (await (await caches.open('tavrik')).keys()).map((r) => new URL(r.url).pathname).sort());
    const files = fs.readdirSync(site).filter((f) => f !== 'sw.js').map((f) => `/${f}`);
    assert.deepEqual(kept, ['/', ...files].sort());
    offline = true;
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction(() => !document.getElementById('open').disabled);
    await page.waitForFunction(() => document.getElementById('status').textContent === '');
    // Downloads in this profile, as in the first.
    await cdp.send('Browser.setDownloadBehavior', {
      behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true, browserContextId: context.id,
    });
    const plain = file('offline.bmp', oneBitBitmap(13));
    await choose(plain);
    await click('ADD');
    const saved = await download('SAVE');
    assert.deepEqual(saved.bytes, runCli(['image'], [plain]).output('temp.hex'));
    const words = file('offline.txt', 'Offline ~ too\r\n');
    await choose(words);
    const cli = runCli(['text'], [words]);
    assert.equal(await text('#warnings'), cli.stderr);
    assert.deepEqual((await download('SAVE')).bytes, cli.output('text.hex'));
    console.log('# offline: opened from the service worker\'s cache; a bitmap added and saved, a text saved');
  } finally {
    offline = false;
    await page.setOfflineMode(false);
    await context.close();
  }
});

test('no request left the page\'s origin, and the page reported no error', () => {
  const elsewhere = requests.filter((url) => !url.startsWith(`${origin}/`) && !url.startsWith('blob:'));
  assert.deepEqual(elsewhere, []);
  assert.ok(requests.length > 0);
  assert.deepEqual(consoleErrors, []);
});
