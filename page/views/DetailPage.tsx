// Placeholder until the detail view lands.
export function DetailPage({ query }: { query?: string }) {
  return <div>{query}</div>;
}
