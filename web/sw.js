// Keeps the page's files, so that after one visit the page opens and works
// with the network off. A request goes to the network first, so that a newer
// page is taken as soon as it is served, and the kept copy answers when the
// network cannot. Nothing but the page's own origin is ever asked.
const CACHE = 'tavrik';
const FILES = ['./', 'index.html', 'tavrik.js', 'tavrik.wasm', 'tavrik.svg', 'tavrik.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
    }
    return response;
  }, () => caches.match(request, { ignoreSearch: true }).then((kept) => kept ?? Response.error())));
});
