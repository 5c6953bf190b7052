/**
 * Sets the timeline mark `name` (profiles and benches read where a look-up's time goes), keeping
 * only the newest of that name: a day of look-ups would otherwise leave one mark per look-up.
 */
export function markLatest(name: string) {
  performance.clearMarks(name);
  performance.mark(name);
}
