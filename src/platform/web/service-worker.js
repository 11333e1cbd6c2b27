// Keeps one build of the page for visits without the network. Each build
// has its own cache, filled whole before it takes over; a page is served
// from one cache only, so it never mixes the script of one build with the
// wasm of another. The page asks a waiting build to take over before it
// starts the game. The progress lives in the database, which this never touches.
const build = '@LANERUSH_BUILD@';
const files = [@LANERUSH_FILES@];
const cacheName = 'lanerush-' + build;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) =>
    cache.addAll(files.map((file) => new Request(file, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('lanerush-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
