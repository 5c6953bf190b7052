// Every text drawn in the calligraphic faces. The page ships those faces cut down to exactly
// these characters (tools/fonts/build.py reads this file), so a text drawn in them belongs here.

export const SITE_TITLE = '青简文典';
export const VERSE = ['我见青山多妩媚，', '料青山见我应如是。', '情与貌，略相似。'];
export const TYPEWRITER_CURSOR = '|';
export const NOT_FOUND_TITLE = '404';
export const NOT_FOUND_LINE = '你仿佛来到了没有知识的荒原。';
