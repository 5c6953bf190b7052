// Placeholder until the home view lands.
export function HomePage() {
  return <div />;
}
