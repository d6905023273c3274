// The web build's pages in headless Chromium: each page of the table below
// is loaded from a server on 127.0.0.1 and checked; any console error, page
// error or failed request fails its page.
//
// Usage: node run.mjs SITE-DIR NODE-MODULES-DIR FIELD-IMAGE CONSUMER-DIR AUDIO-PROBE [OWN-DIR OWN-SUN]
//   NODE-MODULES-DIR holds puppeteer-core; FIELD-IMAGE is the native
//   tests/e2e/field_image, which renders the exact picture of given balls;
//   AUDIO-PROBE the native tests/audio_probe, whose output the probe's page
//   must equal;
//   CONSUMER-DIR holds tests/consumer built on the installed framework, as
//   emcc makes a program by default (consumer.js and consumer.wasm), served
//   under /consumer/ with a page of this file's that hosts it. OWN-DIR holds
//   the README's own program built with its web command (sun.html, emcc's
//   own page), served under /own/; OWN-SUN is its picture's middle colour,
//   RRGGBB.
//   Ends with the line "N passed, N failed" and exits non-zero on a failure.
// Or:    node run.mjs SITE-DIR NODE-MODULES-DIR --print PAGE
//   Prints what PAGE (such as field_time.html?ROUNDS=9) writes on the
//   console until its program ends (scripts/bench-web.sh).

import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';

const [siteDir, nodeModules, fieldImage, fourth, audioProbe, ownDir, ownSun] = process.argv.slice(2);
const printPage = fourth;
const consumerDir = fourth;
const puppeteer = createRequire(join(resolve(nodeModules), 'x.js'))('puppeteer-core');

// The demo's clock, frozen before the program starts: its seed is time(NULL).
const kFrozenMs = 1767225600000; // 2026-01-01 00:00:00 UTC

// The consumer's page: its canvas, and its exit status kept for the test.
const consumerPage = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>consumer</title>
<link rel="icon" href="data:,"></head><body><canvas id="canvas"></canvas><script>
var Module = { canvas: document.getElementById('canvas'), onExit: function (status) { window.exitStatus = status; } };
</script><script src="consumer.js"></script></body></html>`;

// -- The site, served as a web server would (wasm needs its own type).
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
  if (path === '/consumer/consumer.html') {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(consumerPage);
    return;
  }
  if (path === '/favicon.ico') {
    response.writeHead(204);
    response.end();
    return;
  }
  try {
    const body = path.startsWith('/consumer/')
      ? readFileSync(join(consumerDir, path.slice('/consumer/'.length)))
      : path.startsWith('/own/')
        ? readFileSync(join(ownDir, path.slice('/own/'.length)))
        : readFileSync(join(siteDir, path));
    response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// -- Helpers run in the page.

// Waits for n animation frames.
const frames = (page, n) => page.evaluate((count) => new Promise((resolve) => {
  const step = () => (--count > 0 ? requestAnimationFrame(step) : resolve());
  requestAnimationFrame(step);
}), n);

// The canvas's pixels as RGBA bytes, drawn onto a 2-D canvas and read back.
// Waits until the page's status line reads text.
function statusIs(page, text, options = {}) {
  return page.waitForFunction((t) => document.getElementById('status').textContent === t, options, text);
}

// Escape ends the program with status 0.
async function escapeEnds(page) {
  await page.keyboard.press('Escape');
  await statusIs(page, 'The program has ended (status 0).', { timeout: 10000 });
}

async function canvasPixels(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const bytes = context.getImageData(0, 0, copy.width, copy.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { width: copy.width, height: copy.height, base64: btoa(text) };
  });
  return { width, height, rgba: Buffer.from(base64, 'base64') };
}

// 0xRRGGBB of the pixel at (x, y).
const pixelAt = (picture, x, y) => {
  const i = 4 * (y * picture.width + x);
  return (picture.rgba[i] << 16) | (picture.rgba[i + 1] << 8) | picture.rgba[i + 2];
};
const hex = (rgb) => '#' + rgb.toString(16).padStart(6, '0');

function expectPixel(picture, x, y, rgb, what) {
  const got = pixelAt(picture, x, y);
  if (got !== rgb) throw new Error(`${what}: pixel (${x}, ${y}) is ${hex(got)}, expected ${hex(rgb)}`);
}

// -- The pages and what each must show.

// The balls the demo makes after srand(seconds) with Emscripten's C library,
// musl: rand() steps seed = 6364136223846793005 seed + 1 (mod 2^64) from
// seconds - 1 and returns seed >> 33; each ball draws x, y and strength.
function muslBalls(seconds) {
  let seed = BigInt(seconds) - 1n;
  const rand = () => {
    seed = (6364136223846793005n * seed + 1n) & 0xffffffffffffffffn;
    return Number(seed >> 33n);
  };
  const numbers = [];
  for (let i = 0; i < 6; ++i) numbers.push(rand() % 600, rand() % 600, rand() % 6000 + 2000);
  return numbers.join(' ');
}

// The demo: seeded from the page's (frozen) clock, and its canvas equals,
// byte for byte, the native exact picture of the balls the page printed (the
// browser's rand() differs from glibc's).
async function checkDemo(page, log) {
  await statusIs(page, 'Running.');
  const deadline = Date.now() + 30000;
  while (log.filter((line) => line.startsWith('ball ')).length < 6) {
    if (Date.now() > deadline) throw new Error('the page printed no balls');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await frames(page, 3);
  const title = await page.title();
  if (title !== 'Lumorb 4') throw new Error(`the title is "${title}"`);
  const picture = await canvasPixels(page);
  if (picture.width !== 600 || picture.height !== 600) {
    throw new Error(`the canvas is ${picture.width} x ${picture.height}`);
  }
  const balls = log.filter((line) => line.startsWith('ball ')).map((line) => line.slice(5)).join(' ');
  const seeded = muslBalls(Math.floor(kFrozenMs / 1000));
  if (balls !== seeded) throw new Error(`the balls ${balls} are not those of time(NULL), ${seeded}`);
  const dir = mkdtempSync(join(tmpdir(), 'lumorb-web-'));
  try {
    execFileSync(fieldImage, ['--balls', balls, join(dir, 'expected.ppm')]);
    const ppm = readFileSync(join(dir, 'expected.ppm'));
    const header = 'P6\n600 600\n255\n';
    if (ppm.subarray(0, header.length).toString() !== header) throw new Error('field_image wrote no 600 x 600 PPM');
    let differ = 0;
    let first = '';
    for (let p = 0; p < 600 * 600; ++p) {
      const [r, g, b, a] = picture.rgba.subarray(4 * p, 4 * p + 4);
      const e = ppm.subarray(header.length + 3 * p, header.length + 3 * p + 3);
      if (r !== e[0] || g !== e[1] || b !== e[2] || a !== 255) {
        if (differ++ === 0) first = `(${p % 600}, ${Math.floor(p / 600)}): ${[r, g, b, a]} vs ${[...e]}`;
      }
    }
    if (differ) throw new Error(`${differ} pixels differ from the native picture, first ${first}`);
    return `600 x 600 canvas equals the native picture of balls ${balls}`;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The sketch: mouse strokes in two inks, the packed stamp, a saved page
// handed over as a download, clearing, and Escape ending the program.
async function checkSketch(page, log, downloads) {
  const paper = 0xf4f0e6, blue = 0x1b3a6b, red = 0xc0392b;
  await statusIs(page, 'Running.');
  await frames(page, 3);
  const box = await page.$eval('#canvas', (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.left, y: r.top };
  });
  // Canvas pixel (x, y) is under the mouse at the middle of that pixel.
  const to = (x, y) => [box.x + x + 0.5, box.y + y + 0.5];
  const settle = () => frames(page, 4);
  const drag = async (x0, y0, x1, y1, button) => {
    await page.mouse.move(...to(x0, y0));
    await settle();
    await page.mouse.down({ button });
    await settle();
    await page.mouse.move(...to(x1, y1), { steps: 4 });
    await settle();
    await page.mouse.up({ button });
    await settle();
  };

  let picture = await canvasPixels(page);
  if (picture.width !== 640 || picture.height !== 480) throw new Error(`the canvas is ${picture.width} x ${picture.height}`);
  expectPixel(picture, 320, 240, paper, 'a fresh page');

  await drag(50, 50, 250, 50, 'left');
  await page.keyboard.press('2');
  await settle();
  await drag(50, 100, 250, 100, 'left');
  await drag(300, 300, 400, 380, 'right');
  await page.mouse.click(...to(500, 200), { button: 'middle' });
  await settle();
  picture = await canvasPixels(page);
  expectPixel(picture, 50, 50, blue, 'the first line');
  expectPixel(picture, 250, 50, blue, 'the first line');
  expectPixel(picture, 150, 51, paper, 'below the first line');
  expectPixel(picture, 150, 100, red, 'the line after key 2');
  expectPixel(picture, 300, 340, red, 'the box');
  expectPixel(picture, 350, 340, paper, 'inside the box');
  // The stamp (sketch-stamp.png, packed into the page) centred on the click:
  // its brown middle and its white highlight four pixels up and left.
  expectPixel(picture, 500, 200, 0x7e5109, 'the middle of the stamp');
  expectPixel(picture, 496, 196, 0xfdfefe, 'the highlight of the stamp');

  await page.keyboard.press('s');
  const deadline = Date.now() + 10000;
  let saved;
  while (!(saved = readdirSync(downloads).find((name) => /^sketch-\d{8}-\d{6}\.png$/.test(name)))) {
    if (Date.now() > deadline) throw new Error('S handed no PNG to the browser');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const png = readFileSync(join(downloads, saved));
  if (png.subarray(1, 4).toString() !== 'PNG' || png.readUInt32BE(16) !== 640 || png.readUInt32BE(20) !== 480) {
    throw new Error(`${saved} is no 640 x 480 PNG`);
  }
  if (!log.includes(saved)) throw new Error(`the sketch did not print ${saved}`);

  await page.keyboard.press('c');
  await settle();
  picture = await canvasPixels(page);
  for (const [x, y] of [[150, 50], [150, 100], [500, 200]]) expectPixel(picture, x, y, paper, 'after C');

  await escapeEnds(page);
  // The sketch's own licence file, beside the page (LICENSES).
  const licence = await page.evaluate(() => fetch('licenses/sketch/sketch-stamp-LICENSE.txt').then((r) => (r.ok ? r.text() : '')));
  if (!licence.includes('sketch-stamp.png')) throw new Error('no licenses/sketch/sketch-stamp-LICENSE.txt beside the page');
  return `strokes, ink, stamp, download ${saved}, clear and quit, its licence file beside the page`;
}

// The consumer program checks its own pixels and PNG file and exits 0 only
// when all are right.
async function checkConsumer(page) {
  await page.waitForFunction(() => window.exitStatus !== undefined, { timeout: 30000 });
  const status = await page.evaluate(() => window.exitStatus);
  if (status !== 0) throw new Error(`the program exited with status ${status}`);
  return 'exit status 0';
}

// Breakout: the game in its canvas, its buffer shown at a whole scale; P
// dims every pixel by the pause overlay (black at alpha 160, blended:
// round(c * 95 / 255) per channel); Escape ends it.
async function checkBreakout(page) {
  await statusIs(page, 'Running.');
  await frames(page, 3);
  const before = await canvasPixels(page);
  const scale = before.width / 320;
  if (!Number.isInteger(scale) || before.height !== 240 * scale) {
    throw new Error(`the canvas is ${before.width} x ${before.height}`);
  }
  await page.keyboard.press('p');
  await frames(page, 4);
  const after = await canvasPixels(page);
  const dim = (rgb) => [16, 8, 0].reduce((sum, shift) => sum | (Math.round(((rgb >> shift) & 255) * 95 / 255) << shift), 0);
  // Background only: a column beside the bricks, above the paddle.
  for (const y of [30, 120, 200]) expectPixel(after, 0, y * scale, dim(pixelAt(before, 0, y * scale)), 'dimmed by the pause');
  await escapeEnds(page);
  return `${before.width} x ${before.height} canvas, P dims it, Escape ends it`;
}

// Breakout with a gamepad, through a stand-in for the browser's gamepad
// interface (fakeGamepads below): plugged in at rest, Start pauses and
// resumes, the left stick's first move drives the paddle to the right
// wall, unplugged.
async function checkBreakoutGamepad(page) {
  await statusIs(page, 'Running.');
  await frames(page, 3);
  const buttons = (...down) => Array.from({ length: 17 }, (_, i) => (down.includes(i) ? 1 : 0));
  const pad = (down, axes) => page.evaluate((b, a) => window.lumorbPad(b, a), down, axes);
  const kA = 0, kStart = 9;
  // The pad comes in centred, and the stick's first move (full right
  // below) is its first change: SDL2 sends no event for it, and CInput
  // reads it from SDL2's state.
  await pad(buttons(), [0, 0, 0, 0]);
  await frames(page, 4);
  const before = await canvasPixels(page);
  const scale = before.width / 320;
  await pad(buttons(kStart), [0, 0, 0, 0]);
  await frames(page, 4);
  await pad(buttons(), [0, 0, 0, 0]);
  await frames(page, 4);
  const paused = await canvasPixels(page);
  const dim = (rgb) => [16, 8, 0].reduce((sum, shift) => sum | (Math.round(((rgb >> shift) & 255) * 95 / 255) << shift), 0);
  for (const y of [30, 120, 200]) expectPixel(paused, 0, y * scale, dim(pixelAt(before, 0, y * scale)), 'dimmed by Start');
  await pad(buttons(kStart), [0, 0, 0, 0]);
  await frames(page, 4);
  // Full right for long enough to cross the field (2.4 pixels a 10 ms step).
  await pad(buttons(), [1, 0, 0, 0]);
  await new Promise((resolve) => setTimeout(resolve, 1200));
  await pad(buttons(), [0, 0, 0, 0]);
  await frames(page, 4);
  const after = await canvasPixels(page);
  // The paddle (40 wide, from x 140 at the start) now ends at the right
  // wall: its row 226 shows the same pixels 140 further right.
  for (let x = 0; x < 40; x += 3) {
    expectPixel(after, (280 + x) * scale, 226 * scale, pixelAt(before, (140 + x) * scale, 226 * scale), 'the paddle at the wall');
  }
  expectPixel(after, 150 * scale, 226 * scale, pixelAt(before, 0, 226 * scale), 'where the paddle was');
  await pad(buttons(kA), [0, 0, 0, 0]);
  await frames(page, 4);
  await page.evaluate(() => window.lumorbUnplug());
  await frames(page, 4);
  await escapeEnds(page);
  return 'plugged in, Start pauses, the stick moves the paddle, unplugged';
}

// Breakout on a touch screen: a tap on the score line pauses (the overlay
// dims the field as P does) and another resumes; a finger held at the
// right edge steers the paddle to the right wall (its first touch also
// launches the ball, which is far above the paddle by then).
async function checkBreakoutTouch(page) {
  await statusIs(page, 'Running.');
  await frames(page, 3);
  const at = await bufferPoint(page, { width: 320, height: 240 });
  const touch = await touchScreen(page);
  const tap = async (id, x, y) => {
    await touch('touchStart', [{ id, ...at(x, y) }]);
    await frames(page, 2);
    await touch('touchEnd', [{ id, ...at(x, y) }]);
    await frames(page, 4);
  };
  const before = await canvasPixels(page);
  const scale = before.width / 320;
  await tap(1, 160, 4);
  const paused = await canvasPixels(page);
  const dim = (rgb) => [16, 8, 0].reduce((sum, shift) => sum | (Math.round(((rgb >> shift) & 255) * 95 / 255) << shift), 0);
  for (const y of [30, 120, 200]) expectPixel(paused, 0, y * scale, dim(pixelAt(before, 0, y * scale)), 'dimmed by a tap on the score');
  await tap(2, 160, 4);
  const resumed = await canvasPixels(page);
  for (const y of [30, 120, 200]) expectPixel(resumed, 0, y * scale, pixelAt(before, 0, y * scale), 'resumed by a second tap');
  // 140 pixels at 2.4 a 10 ms step take 0.6 s.
  await touch('touchStart', [{ id: 3, ...at(319, 150) }]);
  await new Promise((resolve) => setTimeout(resolve, 900));
  await touch('touchEnd', [{ id: 3, ...at(319, 150) }]);
  await frames(page, 4);
  const after = await canvasPixels(page);
  for (let x = 0; x < 40; x += 3) {
    expectPixel(after, (280 + x) * scale, 226 * scale, pixelAt(before, (140 + x) * scale, 226 * scale), 'the paddle at the wall');
  }
  expectPixel(after, 150 * scale, 226 * scale, pixelAt(before, 0, 226 * scale), 'where the paddle was');
  await escapeEnds(page);
  return 'a tap on the score pauses and another resumes; a held finger steers the paddle to the wall';
}

// Rocks on a touch screen: a tap on the score line pauses (the picture
// dims) and another resumes; a tap on the field fires (a shot's yellow
// appears, none before).
async function checkRocksTouch(page) {
  await statusIs(page, 'Running.');
  await frames(page, 3);
  const at = await bufferPoint(page, { width: 320, height: 240 });
  const touch = await touchScreen(page);
  const brightness = (picture) => picture.rgba.reduce((sum, byte, i) => (i % 4 === 3 ? sum : sum + byte), 0);
  // Pixels of a shot's colour, #fff078.
  const shots = ({ rgba }) => {
    let n = 0;
    for (let i = 0; i < rgba.length; i += 4) n += rgba[i] === 0xff && rgba[i + 1] === 0xf0 && rgba[i + 2] === 0x78;
    return n;
  };
  const before = await canvasPixels(page);
  if (shots(before)) throw new Error('a shot before any tap');
  await touch('touchStart', [{ id: 1, ...at(160, 4) }]);
  await touch('touchEnd', [{ id: 1, ...at(160, 4) }]);
  await frames(page, 4);
  if (!(brightness(await canvasPixels(page)) < 0.7 * brightness(before))) throw new Error('a tap on the score did not pause');
  await touch('touchStart', [{ id: 2, ...at(160, 4) }]);
  await touch('touchEnd', [{ id: 2, ...at(160, 4) }]);
  await frames(page, 4);
  if (!(brightness(await canvasPixels(page)) > 0.85 * brightness(before))) throw new Error('a second tap did not resume');
  // A shot lives 0.7 s; the finger stays down so that no other is fired.
  await touch('touchStart', [{ id: 3, ...at(160, 60) }]);
  const deadline = Date.now() + 10000;
  let found = 0;
  while (!(found = shots(await canvasPixels(page)))) {
    if (Date.now() > deadline) throw new Error('a tap on the field fired no shot');
  }
  await touch('touchEnd', [{ id: 3, ...at(160, 60) }]);
  await escapeEnds(page);
  return `a tap on the score pauses and another resumes; a tap on the field fires (${found} shot pixels)`;
}

// A stand-in for navigator.getGamepads: one pad of the standard mapping,
// set whole by lumorbPad(buttons, axes) (values 0 to 1 and -1 to 1), each
// update with a new timestamp, announced by gamepadconnected on its first
// and gamepaddisconnected by lumorbUnplug().
function fakeGamepads() {
  const pads = [];
  let time = 0;
  Object.defineProperty(navigator, 'getGamepads', { value: () => pads, configurable: true });
  const announce = (type, gamepad) => {
    const event = new Event(type);
    event.gamepad = gamepad;
    window.dispatchEvent(event);
  };
  window.lumorbPad = (buttons, axes) => {
    const fresh = pads[0] === undefined;
    pads[0] = {
      id: 'Lumorb test pad', index: 0, connected: true, mapping: 'standard', timestamp: ++time, axes: axes.slice(),
      buttons: buttons.map((value) => ({ pressed: value > 0, touched: value > 0, value })),
    };
    if (fresh) announce('gamepadconnected', pads[0]);
  };
  window.lumorbUnplug = () => {
    const gamepad = { ...pads[0], connected: false };
    pads.length = 0;
    announce('gamepaddisconnected', gamepad);
  };
}

// Rocks: a 320 x 240 game at a whole scale; P dims it (the pause overlay
// over the whole picture), Escape ends it.
async function checkRocks(page) {
  await statusIs(page, 'Running.');
  await frames(page, 3);
  const before = await canvasPixels(page);
  const scale = before.width / 320;
  if (!Number.isInteger(scale) || before.height !== 240 * scale) {
    throw new Error(`the canvas is ${before.width} x ${before.height}`);
  }
  const brightness = (picture) => picture.rgba.reduce((sum, byte, i) => (i % 4 === 3 ? sum : sum + byte), 0);
  await page.keyboard.press('p');
  await frames(page, 4);
  const after = await canvasPixels(page);
  if (!(brightness(after) < 0.7 * brightness(before))) throw new Error('P did not dim the picture');
  await escapeEnds(page);
  return `${before.width} x ${before.height} canvas, P dims it, Escape ends it`;
}

// The camera example: the rover drives while Up is held and the camera
// follows, so the world scrolls; Escape ends it.
async function checkCamera(page) {
  await statusIs(page, 'Running.');
  await frames(page, 3);
  const before = await canvasPixels(page);
  await page.keyboard.down('ArrowUp');
  await frames(page, 40);
  await page.keyboard.up('ArrowUp');
  await frames(page, 20);
  const after = await canvasPixels(page);
  let changed = 0;
  for (let i = 0; i < before.rgba.length; i += 4) changed += before.rgba[i] !== after.rgba[i] || before.rgba[i + 1] !== after.rgba[i + 1];
  if (changed < 1000) throw new Error(`driving changed only ${changed} pixels`);
  await escapeEnds(page);
  return `${before.width} x ${before.height} canvas, driving scrolls ${changed} pixels, Escape ends it`;
}

// The README's own program on emcc's own page: its canvas shows the buffer
// at a whole scale, centred, with the background and the picture packed
// into the page (sun.png's middle pixel at (159, 89)); Escape ends it with
// status 0.
async function checkOwnProgram(page) {
  const sun = parseInt(ownSun, 16);
  const deadline = Date.now() + 30000;
  let why = 'no frame yet';
  for (;;) {
    if (Date.now() > deadline) throw new Error(why);
    await frames(page, 2);
    const picture = await canvasPixels(page);
    const scale = Math.min(Math.floor(picture.width / 320), Math.floor(picture.height / 180));
    if (scale < 1) {
      why = `the canvas is ${picture.width} x ${picture.height}`;
      continue;
    }
    const left = (picture.width - 320 * scale) >> 1;
    const top = (picture.height - 180 * scale) >> 1;
    const at = (x, y) => pixelAt(picture, left + x * scale + (scale >> 1), top + y * scale + (scale >> 1));
    if (at(20, 170) !== 0x181c38 || at(159, 89) !== sun) {
      why = `background ${hex(at(20, 170))} (expected #181c38), sun ${hex(at(159, 89))} (expected ${hex(sun)})`;
      continue;
    }
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.exitStatus !== undefined, { timeout: 10000 });
    const status = await page.evaluate(() => window.exitStatus);
    if (status !== 0) throw new Error(`the program exited with status ${status}`);
    return `${picture.width} x ${picture.height} canvas shows the picture at scale ${scale}; Escape ends it with status 0`;
  }
}

// Samples as interleaved 16-bit stereo from the first non-zero one on.
function fromFirstSound(samples) {
  const first = samples.findIndex((s) => s !== 0);
  return first < 0 ? new Int16Array(0) : samples.subarray(first - (first % 2));
}

// The audio probe: what the page played (each buffer SDL2 filled, copied by
// the script added before the page loaded, in a context at 48 kHz) equals
// the native probe's output on SDL2's disk driver, sample for sample: a
// second of the sound and the generator's half second, and silence after.
async function checkAudio(page) {
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('The program has ended'),
    { timeout: 60000 });
  const status = await page.$eval('#status', (line) => line.textContent);
  if (status !== 'The program has ended (status 0).') throw new Error(status);
  const rate = await page.evaluate(() => window.lumorbAudioRate);
  if (rate !== 48000) throw new Error(`the audio context runs at ${rate} Hz`);
  const web = fromFirstSound(await pageSamples(page));

  const dir = mkdtempSync(join(tmpdir(), 'lumorb-audio-'));
  const file = join(dir, 'native.raw');
  execFileSync(audioProbe, [], {
    cwd: dir, stdio: 'ignore',
    env: { ...process.env, SDL_AUDIODRIVER: 'disk', SDL_DISKAUDIOFILE: file, SDL_DISKAUDIODELAY: '1' },
  });
  const raw = readFileSync(file);
  rmSync(dir, { recursive: true, force: true });
  const native = fromFirstSound(new Int16Array(Uint8Array.from(raw).buffer));

  const compared = 2 * (48000 + 4800);
  if (native.length < compared) throw new Error(`the native capture holds ${native.length / 2} frames`);
  if (web.length < compared) throw new Error(`the page played ${web.length / 2} frames after its first sound`);
  for (let i = 0; i < compared; ++i) {
    if (web[i] !== native[i]) {
      throw new Error(`frame ${i >> 1} ${i % 2 ? 'right' : 'left'}: ${web[i]} in the page, ${native[i]} natively`);
    }
  }
  return `${compared / 2} frames equal the native output`;
}

// The page's captured samples, interleaved 16-bit stereo.
async function pageSamples(page) {
  const base64 = await page.evaluate(() => {
    const buffers = window.lumorbAudio;
    const frames = buffers.reduce((n, [left]) => n + left.length, 0);
    const out = new Int16Array(2 * frames);
    let at = 0;
    for (const [left, right] of buffers) {
      for (let i = 0; i < left.length; ++i, at += 2) {
        out[at] = Math.round(left[i] * 32768);
        out[at + 1] = Math.round(right[i] * 32768);
      }
    }
    const bytes = new Uint8Array(out.buffer);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return new Int16Array(Uint8Array.from(Buffer.from(base64, 'base64')).buffer);
}

// The synth: A held turns its key orange and sounds C4 (261.63 Hz within
// 1 %, a sine of amplitude 6,000) in the page's audio output.
async function checkSynth(page) {
  await statusIs(page, 'Running.');
  await frames(page, 3);
  const rest = await canvasPixels(page);
  const scale = rest.width / 320;
  expectPixel(rest, 20 * scale, 160 * scale, 0xf0f0f0, 'key A at rest');
  await page.keyboard.down('a');
  await new Promise((resolve) => setTimeout(resolve, 600));
  const held = await canvasPixels(page);
  await page.keyboard.up('a');
  expectPixel(held, 20 * scale, 160 * scale, 0xffb347, 'key A held');
  await escapeEnds(page);
  const sound = fromFirstSound(await pageSamples(page));
  const left = sound.filter((_, i) => i % 2 === 0);
  const part = left.subarray(960, 960 + 14400);
  if (part.length < 14400) throw new Error(`only ${left.length} frames of sound`);
  const rises = [];
  for (let i = 1; i < part.length; ++i) if (part[i - 1] < 0 && part[i] >= 0) rises.push(i);
  const frequency = (rises.length - 1) * 48000 / (rises.at(-1) - rises[0]);
  if (Math.abs(frequency / 261.6256 - 1) > 0.01) throw new Error(`a note of ${frequency.toFixed(2)} Hz, not C4`);
  const peak = part.reduce((m, s) => Math.max(m, Math.abs(s)), 0);
  if (peak < 5900 || peak > 6000) throw new Error(`a peak of ${peak}, not 6000`);
  return `A held: key orange, C4 at ${frequency.toFixed(2)} Hz, peak ${peak}`;
}

// Waits until the page has printed line.
async function logged(log, line, what) {
  const deadline = Date.now() + 10000;
  while (!log.includes(line)) {
    if (Date.now() > deadline) throw new Error(`${what}: the page did not print "${line}"`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Typed text through CInput: nothing before text input is on (Return turns
// it on); then ASCII typed with the keyboard, and characters beyond its
// layout sent as raw key events carrying their text, as another layout or
// an input method would; the page's bytes equal their UTF-8 exactly.
// puppeteer types '-' on the keypad, which gives the page no keypress, so
// the ASCII has none. A character beyond 16 bits arrives as one keypress
// whose code is its first UTF-16 half; SDL2 2.26 makes ill-formed UTF-8 of
// it, which CInput drops: 😀 must give nothing, and the text after it must
// still arrive.
async function checkText(page, log) {
  await statusIs(page, 'Running.');
  await frames(page, 3);
  await page.keyboard.type('off');
  await frames(page, 4);
  await page.keyboard.press('Enter');
  await logged(log, 'text input on', 'Return');
  const early = log.slice(0, log.indexOf('text input on')).filter((line) => line.startsWith('typed '));
  if (early.length) throw new Error(`text before text input was on: ${early.join(', ')}`);
  const ascii = 'Hello, World! ~09 {x_=}';
  const beyond = ['é', '€', '😀', 'ß'];
  await page.keyboard.type(ascii);
  const session = await page.createCDPSession();
  for (const character of beyond) {
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: character, text: character, unmodifiedText: character });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: character });
  }
  const sent = ascii + beyond.join('');
  const expected = Buffer.from(sent.replace('😀', ''), 'utf8').toString('hex');
  const received = () => log.filter((line) => line.startsWith('typed ')).map((line) => line.slice(6)).join('');
  const deadline = Date.now() + 10000;
  while (received().length < expected.length && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await frames(page, 4);
  const got = received();
  if (got !== expected) {
    const text = Buffer.from(got, 'hex').toString('utf8');
    throw new Error(`the page received ${got} ("${text}"), expected ${expected}`);
  }
  await escapeEnds(page);
  return `no text before Return; "${sent}" sent, ${expected.length / 2} bytes received exactly, none for 😀; Escape ends it`;
}

// Where buffer pixel (x, y) of a screen opened with window options lies on
// the page: the middle of its block, the buffer shown at the largest whole
// scale that fits the canvas, centred. Reads the canvas's box and size.
async function bufferPoint(page, buffer) {
  const canvas = await page.$eval('#canvas', (c) => {
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, cssWidth: r.width, cssHeight: r.height, width: c.width, height: c.height };
  });
  const scale = Math.max(1, Math.min(Math.floor(canvas.width / buffer.width), Math.floor(canvas.height / buffer.height)));
  const x0 = Math.floor((canvas.width - scale * buffer.width) / 2);
  const y0 = Math.floor((canvas.height - scale * buffer.height) / 2);
  return (x, y) => ({
    x: canvas.left + (x0 + x * scale + scale / 2) * canvas.cssWidth / canvas.width,
    y: canvas.top + (y0 + y * scale + scale / 2) * canvas.cssHeight / canvas.height,
  });
}

// Touches through the DevTools protocol, as a touch screen sends them:
// touch(type, points), with points { id, x, y } in page coordinates: for
// touchStart and touchMove the fingers on the screen after the event,
// for touchEnd the fingers lifted. Chromium sends one DOM event per finger
// that came, moved or went.
async function touchScreen(page) {
  const session = await page.createCDPSession();
  await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 10 });
  return (type, points) => session.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(({ id, x, y }) => ({ id, x, y, radiusX: 1, radiusY: 1, force: 1 })),
  });
}

// Waits until the page has printed every line of lines after position
// `from` of the log, in order; returns the position after the last.
async function printed(log, from, lines, what) {
  const deadline = Date.now() + 10000;
  for (;;) {
    let at = from;
    let missing;
    for (const line of lines) {
      const found = log.indexOf(line, at);
      if (found < 0) {
        missing = line;
        break;
      }
      at = found + 1;
    }
    if (missing === undefined) return at;
    if (Date.now() > deadline) {
      throw new Error(`${what}: the page did not print "${missing}"; it printed ${log.slice(from).join(' | ')}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Fingers through CInput: three fingers on the screen at once, each in its
// own slot at its buffer pixel, moved and lifted; a finger that comes down
// while no other is the mouse is the mouse too (its press marked as a
// touch's), the others are not, and a program reading both counts each
// tap once. The browser's own
// mouse events for a tap are not let through: no mouse press that is not a
// touch's, and no tap counted twice.
async function checkTouch(page, log) {
  await statusIs(page, 'Running.');
  await frames(page, 3);
  const at = await bufferPoint(page, { width: 160, height: 120 });
  const touch = await touchScreen(page);
  const finger = (id, x, y) => ({ id, ...at(x, y) });
  let from = log.length;
  await touch('touchStart', [finger(1, 10, 20)]);
  from = await printed(log, from, ['press 0 10 20', 'mouse press 10 20 1', 'taps 1'], 'the first finger');
  await touch('touchStart', [finger(1, 10, 20), finger(2, 100, 50)]);
  from = await printed(log, from, ['press 1 100 50', 'taps 2'], 'a second finger');
  await touch('touchStart', [finger(1, 10, 20), finger(2, 100, 50), finger(3, 159, 119)]);
  from = await printed(log, from, ['press 2 159 119', 'taps 3'], 'a third finger');
  await touch('touchMove', [finger(1, 10, 20), finger(2, 120, 60), finger(3, 159, 119)]);
  from = await printed(log, from, ['move 1 120 60'], 'the second finger moved');
  await touch('touchMove', [finger(1, 40, 30), finger(2, 120, 60), finger(3, 159, 119)]);
  from = await printed(log, from, ['move 0 40 30'], 'the first finger moved');
  await touch('touchEnd', [finger(1, 40, 30)]);
  from = await printed(log, from, ['release 0 40 30', 'mouse release 1'], 'the first finger lifted');
  // A new finger takes the free slot 0, and is the mouse now.
  await touch('touchStart', [finger(4, 0, 0), finger(2, 120, 60), finger(3, 159, 119)]);
  from = await printed(log, from, ['press 0 0 0', 'mouse press 0 0 1', 'taps 4'], 'a fourth finger');
  await touch('touchEnd', [finger(4, 0, 0), finger(2, 120, 60), finger(3, 159, 119)]);
  from = await printed(log, from, ['release 0 0 0', 'release 1 120 60', 'release 2 159 119'], 'all lifted');
  // A tap on its own: a finger and the mouse, one tap. Its end waits for
  // its start to be printed: both in one Update print the finger's lines
  // before the mouse's.
  await touch('touchStart', [finger(5, 80, 60)]);
  from = await printed(log, from, ['press 0 80 60', 'mouse press 80 60 1', 'taps 5'], 'a tap');
  await touch('touchEnd', [finger(5, 80, 60)]);
  from = await printed(log, from, ['release 0 80 60', 'mouse release 1'], 'the tap lifted');
  await frames(page, 10);
  const mousePresses = log.filter((line) => line.startsWith('mouse press'));
  if (mousePresses.length !== 3 || mousePresses.some((line) => !line.endsWith(' 1'))) {
    throw new Error(`mouse presses ${mousePresses.join(', ')}: expected three, each a touch's`);
  }
  const taps = log.filter((line) => line.startsWith('taps ')).at(-1);
  if (taps !== 'taps 5') throw new Error(`${taps} after five fingers`);
  await escapeEnds(page);
  return 'three fingers at once in slots 0-2 at their buffer pixels, moved and lifted; three of five fingers were the '
    + 'mouse, each marked as a touch; five fingers, five taps';
}

// Waits until the page's program has ended; its status line.
async function ended(page) {
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('The program has ended'),
    { timeout: 30000 });
  return page.$eval('#status', (line) => line.textContent);
}

// The save folder: the first visit finds no file, saves a count of 1 and
// screenshot-0001.png; after a reload the page finds the count and the
// screenshot in IndexedDB, and saves 2 and screenshot-0002.png.
async function checkSaves(page, log) {
  const visits = [];
  for (let visit = 0; visit < 2; ++visit) {
    if (visit > 0) {
      log.length = 0;
      await page.reload({ waitUntil: 'load', timeout: 30000 });
    }
    const status = await ended(page);
    if (status !== 'The program has ended (status 0).') throw new Error(`visit ${visit}: ${status} ${log.join('; ')}`);
    const shot = `screenshot-000${visit + 1}.png`;
    for (const line of [`visits ${visit}`, `saved ${visit + 1} ${shot}`]) {
      if (!log.includes(line)) throw new Error(`visit ${visit}: no line "${line}" in: ${log.join('; ')}`);
    }
    visits.push(`visit ${visit}: found ${visit}, saved ${visit + 1} and ${shot}`);
  }
  return `${visits.join('; ')} (across a reload)`;
}

// The record probe's GIF: offered as a download when recording stopped,
// then decoded by the browser's own GIF decoder (ImageDecoder): three
// frames of 16 x 8, red, green and blue exactly, each shown for some time.
async function checkRecording(page, log, downloads) {
  await statusIs(page, 'The program has ended (status 0).', { timeout: 30000 });
  if (!log.includes('recorded')) throw new Error(`the probe printed: ${log.join(' | ')}`);
  const name = 'record_probe.gif';
  const deadline = Date.now() + 10000;
  while (!readdirSync(downloads).includes(name)) {
    if (Date.now() > deadline) throw new Error('stopping handed no GIF to the browser');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const gif = readFileSync(join(downloads, name));
  if (gif.subarray(0, 6).toString() !== 'GIF89a') throw new Error(`${name} is no GIF89a file`);
  const decoded = await page.evaluate(async (bytes) => {
    const decoder = new ImageDecoder({ data: new Uint8Array(bytes), type: 'image/gif' });
    await decoder.tracks.ready;
    await decoder.completed;
    const frames = [];
    for (let i = 0; i < decoder.tracks.selectedTrack.frameCount; ++i) {
      const { image } = await decoder.decode({ frameIndex: i });
      const canvas = new OffscreenCanvas(image.displayWidth, image.displayHeight);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      const colours = new Set();
      for (let p = 0; p < data.length; p += 4) colours.add((data[p] << 16) | (data[p + 1] << 8) | data[p + 2]);
      frames.push({ width: canvas.width, height: canvas.height, duration: image.duration, colours: [...colours] });
      image.close();
    }
    return frames;
  }, [...gif]);
  const expected = [0xff0000, 0x00ff00, 0x0000ff];
  if (decoded.length !== expected.length) throw new Error(`${decoded.length} frames, not ${expected.length}`);
  decoded.forEach((frame, i) => {
    if (frame.width !== 16 || frame.height !== 8) throw new Error(`frame ${i} is ${frame.width} x ${frame.height}`);
    if (frame.colours.length !== 1 || frame.colours[0] !== expected[i]) {
      throw new Error(`frame ${i} has colours ${frame.colours.map((c) => c.toString(16))}, not ${expected[i].toString(16)}`);
    }
    // Delays of at least 2 hundredths (the recorder's least), in microseconds.
    if (!(frame.duration >= 20000)) throw new Error(`frame ${i} lasts ${frame.duration} microseconds`);
  });
  return `download ${name}: ${decoded.length} frames, ${decoded.map((f) => f.duration / 10000).join(', ')} hundredths`;
}

// The index links every page.
async function checkIndex(page) {
  const links = await page.$$eval('a', (as) => as.map((a) => a.getAttribute('href')));
  for (const name of ['lumorb.html', 'sketch.html', 'breakout.html', 'rocks.html', 'camera.html']) {
    if (!links.includes(name)) throw new Error(`no link to ${name}`);
  }
  return `links ${links.join(', ')}`;
}

const pages = [
  { name: 'index', url: 'index.html', check: checkIndex },
  { name: 'demo', url: 'lumorb.html?LUMORB_PRINT_BALLS=1', frozenClock: true, check: checkDemo },
  { name: 'sketch', url: 'sketch.html', check: checkSketch },
  { name: 'breakout', url: 'breakout.html', check: checkBreakout },
  { name: 'breakout-gamepad', url: 'breakout.html', gamepads: true, check: checkBreakoutGamepad },
  { name: 'breakout-touch', url: 'breakout.html', check: checkBreakoutTouch },
  { name: 'rocks', url: 'rocks.html', check: checkRocks },
  { name: 'rocks-touch', url: 'rocks.html', check: checkRocksTouch },
  { name: 'camera', url: 'camera.html', check: checkCamera },
  { name: 'consumer', url: 'consumer/consumer.html', check: checkConsumer },
  { name: 'audio', url: 'audio_probe.html', captureAudio: true, check: checkAudio },
  { name: 'synth', url: 'synth.html', captureAudio: true, check: checkSynth },
  { name: 'typed text', url: 'text_probe.html', check: checkText },
  { name: 'touch', url: 'touch_probe.html', check: checkTouch },
  { name: 'save folder', url: 'save_probe.html', check: checkSaves },
  { name: 'recording', url: 'record_probe.html', check: checkRecording },
];
if (ownDir) pages.push({ name: 'own program', url: 'own/sun.html', keepExitStatus: true, check: checkOwnProgram });

// -- The browser: Debian's Chromium, software WebGL, nothing from the network.
const profile = mkdtempSync(join(tmpdir(), 'lumorb-chromium-'));
const downloads = mkdtempSync(join(tmpdir(), 'lumorb-downloads-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--window-size=900,900',
    '--autoplay-policy=no-user-gesture-required'],
});
if (fieldImage === '--print') {
  const page = await browser.newPage();
  page.on('console', (message) => console.log(message.text()));
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.goto(`${origin}/${printPage}`, { waitUntil: 'load', timeout: 30000 });
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('The program has ended'),
    { timeout: 600000 });
  const status = await page.$eval('#status', (line) => line.textContent);
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
  process.exit(status.endsWith('(status 0).') ? 0 : 1);
}

const cdp = await browser.target().createCDPSession();
await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

let passed = 0;
let failed = 0;
for (const entry of pages) {
  const page = await browser.newPage();
  await page.setViewport({ width: 900, height: 900 });
  const log = [];
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console error: ${message.text()}`);
    else log.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) errors.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  // A WebGL canvas keeps its picture after it is shown, so that it can be
  // read back between two frames; the picture itself is unchanged.
  await page.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
      if (/webgl/.test(type)) attributes = { ...attributes, preserveDrawingBuffer: true };
      return getContext.call(this, type, attributes);
    };
  });
  if (entry.gamepads) await page.evaluateOnNewDocument(fakeGamepads);
  // emcc's own page defines Module itself: its exit status is kept by
  // adding onExit to the Module it makes.
  if (entry.keepExitStatus) {
    await page.evaluateOnNewDocument(() => {
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set: (value) => {
          module = value;
          module.onExit = (status) => { window.exitStatus = status; };
        },
      });
    });
  }
  if (entry.frozenClock) {
    await page.evaluateOnNewDocument((ms) => {
      Date.now = () => ms;
      performance.now = () => 0;
    }, kFrozenMs);
  }
  if (entry.captureAudio) {
    // Every audio context at 48 kHz, the probe's rate, so that the browser
    // resamples nothing; each buffer a script processor's handler fills is
    // copied, channel by channel, once the handler returns.
    await page.evaluateOnNewDocument(() => {
      window.lumorbAudio = [];
      const Context = window.AudioContext;
      window.AudioContext = function (options) {
        const context = new Context({ ...options, sampleRate: 48000 });
        window.lumorbAudioRate = context.sampleRate;
        return context;
      };
      window.AudioContext.prototype = Context.prototype;
      const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
      const create = Context.prototype.createScriptProcessor;
      Context.prototype.createScriptProcessor = function (...args) {
        const node = create.apply(this, args);
        Object.defineProperty(node, 'onaudioprocess', {
          get() { return handler.get.call(node); },
          set(fill) {
            handler.set.call(node, (event) => {
              fill(event);
              const buffer = event.outputBuffer;
              window.lumorbAudio.push([buffer.getChannelData(0).slice(), buffer.getChannelData(1).slice()]);
            });
          },
        });
        return node;
      };
    });
  }
  let result;
  try {
    await page.goto(`${origin}/${entry.url}`, { waitUntil: 'load', timeout: 30000 });
    result = await entry.check(page, log, downloads);
    if (errors.length) throw new Error(errors.join('; '));
    if (log.some((line) => /^Error in |Aborted\(/.test(line))) throw new Error(log.join('\n'));
    console.log(`PASS ${entry.name}: ${result}`);
    ++passed;
  } catch (error) {
    console.log(`FAIL ${entry.name}: ${error.message}${errors.length ? `\n  ${errors.join('\n  ')}` : ''}`);
    ++failed;
  }
  await page.close();
}

await browser.close();
server.close();
rmSync(profile, { recursive: true, force: true });
rmSync(downloads, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
