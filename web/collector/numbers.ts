// Counts as the collector's pages write them: one format (Russian digit groups) everywhere, so a
// summary never shows «100 000» beside «50000».
const counts = new Intl.NumberFormat('ru-RU', { useGrouping: true });

export function formatCount(count: number): string {
  return counts.format(count);
}

/** The count and the Russian word for it in the right form: 1 код, 2 кода, 5 кодов. */
export function plural(count: number, one: string, few: string, many: string): string {
  const tens = count % 100;
  const units = count % 10;
  const word = tens >= 11 && tens <= 14 ? many : units === 1 ? one : units >= 2 && units <= 4 ? few : many;
  return `${formatCount(count)} ${word}`;
}
