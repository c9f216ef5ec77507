// The page offline: on its first visit this worker keeps the page, the module and their files in
// a cache named after the build, and from then on serves them from there, the network unasked.
// scripts/web writes the build's digest into `build` below; a new build is a new worker, which
// fills a cache of its own and drops the old one once it takes over.
"use strict";

const build = "unbuilt";
const cacheName = `lavalamp-${build}`;
const files = [
  "./", "boot.js", "lamp.js", "lamp.css", "lavalamp.js", "lavalamp.wasm",
  "manifest.webmanifest", "icon-192.png", "icon-512.png",
];

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Past the browser's HTTP cache, which may still hold the build before.
    await cache.addAll(files.map((file) => new Request(file, { cache: "reload" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("lavalamp-") && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    // The page with any address (?time=, ?points=, ?bandwidth=) is the one page.
    const kept = request.mode === "navigate" ?
      await cache.match("./") : await cache.match(request, { ignoreSearch: true });
    return kept ?? fetch(request);
  })());
});
