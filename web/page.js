// The page's script moves bytes and events between the browser and the core
// (tavrik.js, the C++ layers as WebAssembly): a chosen or dropped file is
// written into the core's in-memory file system, the core's view of the form
// is drawn, and what SAVE wrote is downloaded. All words and bytes come from
// the core.
const $ = (id) => document.getElementById(id);
let core = null;
let page = null;
let limits = null;
let view = null;
let pickedMethod = 'none';  // what "automatic" gave the picture last drawn

// The page takes a file at once; the core (fetched beside this script, see
// index.html) is awaited only when one comes, and is there long before a
// person has chosen one.
const coreReady = import('./tavrik.js').then(async ({ default: TavrikCore }) => {
  core = await TavrikCore();
  page = new core.Page();
  limits = core.Page.limits();
  setLimits();
  $('status').textContent = '';
  performance.mark('tavrik-core-ready');
});
coreReady.catch((error) => {
  $('status').textContent = `The page's core did not load: ${error.message}`;
});

function draw(canvas, drawing) {
  canvas.width = drawing.width;
  canvas.height = drawing.height;
  const pixels = new Uint8ClampedArray(drawing.rgba);  // a copy: the core's memory may move
  canvas.getContext('2d').putImageData(new ImageData(pixels, drawing.width, drawing.height), 0, 0);
}

function drawBitmap(canvas, drawing) {
  // Four times enlarged, as the window shows it, without smoothing.
  const small = new OffscreenCanvas(drawing.width, drawing.height);
  small.getContext('2d').putImageData(
    new ImageData(new Uint8ClampedArray(drawing.rgba), drawing.width, drawing.height), 0, 0);
  canvas.width = drawing.width * 4;
  canvas.height = drawing.height * 4;
  const context = canvas.getContext('2d');
  context.imageSmoothingEnabled = false;
  context.drawImage(small, 0, 0, canvas.width, canvas.height);
}

function show(next) {
  view = next;
  $('message').textContent = view.message;
  $('add').disabled = !view.add && view.kind !== 'picture';
  $('save').disabled = !view.save;
  $('save-bin').disabled = $('save-c').disabled = !view.saved;
  $('listing').value = view.listing;
  $('bytes').textContent = view.bytes;
  $('bitmap-pane').hidden = view.kind !== 'bitmap';
  $('text-pane').hidden = view.kind !== 'text';
  $('picture-pane').hidden = view.kind !== 'picture';
  $('warnings').textContent = view.warnings;
  if (view.kind === 'bitmap') {
    $('bitmap-name').textContent = view.name;
    if (view.picture) drawBitmap($('bitmap'), view.picture);
    $('bitmap').hidden = !view.picture;
  }
  $('description').textContent = view.description;
  $('text-image').textContent = view.textImage;
  $('text-image-pane').hidden = !view.textImage;
  const images = $('images');
  images.replaceChildren();
  view.images.forEach((image, i) => {
    const figure = document.createElement('figure');
    const canvas = document.createElement('canvas');
    const caption = document.createElement('figcaption');
    caption.textContent = view.titles[i];
    draw(canvas, image);
    figure.append(canvas, caption);
    images.append(figure);
  });
  for (const more of view.titles.slice(view.images.length)) images.append(more);
}

function download(result) {
  show(result);
  if (!result.file) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([result.content.slice()]));
  link.download = result.file;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

const extension = (name) => name.slice(name.lastIndexOf('.') >= 0 ? name.lastIndexOf('.') : name.length);

// The page is busy while a file is read and handed to the core.
async function openFile(file) {
  document.body.setAttribute('aria-busy', 'true');
  try {
    await coreReady;
    await openByExtension(file);
  } finally {
    document.body.setAttribute('aria-busy', 'false');
  }
}

async function openByExtension(file) {
  $('message').textContent = '';
  const ext = extension(file.name);
  if (!['.bmp', '.txt', '.hex'].includes(ext)) return openPicture(file);
  // The core reads no further than its own bounds; a larger file is cut one
  // byte past them, so that it is still refused as too large.
  const bound = limits.readBytes[ext];
  if (file.size <= bound || ext === '.bmp')
    core.FS.writeFile(file.name, new Uint8Array(await file.slice(0, bound + 1).arrayBuffer()));
  show(page.open(file.name, $('as-is').checked, $('transliterate').checked, file.size));
  if (view.kind === 'text') {
    $('text-name').textContent = view.name;
    $('text').value = view.text;
  }
}

async function openPicture(file) {
  const head = new Uint8Array(await file.slice(0, limits.probeBytes).arrayBuffer());
  const refusal = page.pictureRefusal(file.name, head);
  if (refusal) {
    $('message').textContent = refusal;
    return;
  }
  let bitmap;
  try {
    bitmap = await createImageBitmap(file, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch {
    $('message').textContent = page.undecodable(file.name);
    return;
  }
  const { width, height } = bitmap;
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  page.pictureBegin(file.name, width, height);
  // A strip at a time, so that the picture is never held twice in the core.
  const rows = Math.max(1, Math.floor((1 << 22) / (4 * width)));
  for (let y = 0; y < height; y += rows)
    page.pictureRows(new Uint8Array(context.getImageData(0, y, width, Math.min(rows, height - y)).data.buffer));
  show(page.pictureEnd());
  $('picture-name').textContent = file.name;
  const shown = $('picture');
  const scale = Math.min(1, 336 / width, 192 / height);
  shown.width = Math.max(1, Math.round(width * scale));
  shown.height = Math.max(1, Math.round(height * scale));
  shown.getContext('2d').drawImage(bitmap, 0, 0, shown.width, shown.height);
  bitmap.close();
  prepare();
}

function choices() {
  const form = $('choices').elements;
  const number = (name) => Number.parseInt(form[name].value, 10) || 0;
  return {
    frame: form.frame.value, zoom: number('zoom'), offsetX: number('offsetX'), offsetY: number('offsetY'),
    rotation: number('rotation'), mirror: form.mirror.checked, threshold: number('threshold'),
    dither: form.dither.value, invert: form.invert.checked, thinLines: form.thinLines.checked,
    brightness: number('brightness'), contrast: number('contrast'), keepTones: form.keepTones.checked,
    background: form.background.value,
  };
}

// Each change of a control is drawn at once; its time is measured for docs/web-page.md.
function prepare() {
  performance.mark('prepare-start');
  const prepared = page.prepare(choices());
  draw($('prepared'), prepared);
  $('command').textContent = prepared.command;
  for (const name of ['threshold', 'brightness', 'contrast']) $(`${name}-value`).value = prepared.values[name];
  // "automatic" names the method picked for the picture, as the window's list does.
  pickedMethod = prepared.method;
  $('dither').options[0].textContent = `automatic: ${pickedMethod}`;
  performance.measure('prepare', 'prepare-start');
}

function setLimits() {
  const form = $('choices').elements;
  Object.assign(form.zoom, { min: limits.minZoom, max: limits.maxZoom });
  for (const name of ['offsetX', 'offsetY']) Object.assign(form[name], { min: -limits.maxOffset, max: limits.maxOffset });
  for (const name of ['brightness', 'contrast']) Object.assign(form[name], { min: -limits.maxTone, max: limits.maxTone });
}

$('open').addEventListener('click', () => $('file').click());
$('file').addEventListener('change', () => {
  const [file] = $('file').files;
  $('file').value = '';
  if (file) openFile(file);
});
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', (event) => {
  event.preventDefault();
  const [file] = event.dataTransfer.files;
  if (file) openFile(file);
});
$('add').addEventListener('click', () => show(view.kind === 'picture' ? page.addPrepared() : page.add()));
$('save').addEventListener('click', () => download(page.save()));
$('save-bin').addEventListener('click', () => download(page.saveAs('bin')));
$('save-c').addEventListener('click', () => download(page.saveAs('c')));
$('text').addEventListener('input', () => show(page.typeText($('text').value)));
// A threshold moved is a method chosen: the one picked so far, kept; back to
// automatic, the threshold is the default again. Both before the form redraws.
$('threshold').addEventListener('input', () => {
  if ($('dither').value === 'automatic') $('dither').value = pickedMethod;
});
$('dither').addEventListener('input', () => {
  if ($('dither').value === 'automatic') $('threshold').value = '50';
});
$('choices').addEventListener('input', prepare);
$('choices').addEventListener('submit', (event) => event.preventDefault());

$('open').disabled = false;
performance.mark('tavrik-ready');

// Its files kept for the next visit, which may be offline; without a worker the page still works online.
navigator.serviceWorker?.register('sw.js').catch((error) => console.warn(`the page is not kept offline: ${error}`));
